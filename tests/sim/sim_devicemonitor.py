"""device_send with a list of RF-Info octets: the device sends one frame per octet, in order.

Used by knxrf_sim.py's device_send when its fields carry "rf_infos"; the device monitor's tests
drive a device's signal strengths and battery bits through a run of frames with it."""


def rf_info_frames(fields):
    """One set of inject fields per RF-Info octet of fields["rf_infos"]; None without that field.

    The other RF fields (addr, lfn) are kept; "info" replaces the bits given another way."""
    infos = fields.pop("rf_infos", None)
    if infos is None:
        return None
    if not isinstance(infos, list) or not infos:
        raise ValueError("rf_infos needs a non-empty list of RF-Info octets")
    base_rf = fields.get("rf")
    base_rf = dict(base_rf) if isinstance(base_rf, dict) else {}
    out = []
    for info in infos:
        octet = int(info, 0) if isinstance(info, str) else int(info)
        if not 0 <= octet <= 0xFF:
            raise ValueError("rf_infos: %r is no octet" % (info,))
        one = dict(fields)
        rf = dict(base_rf)
        rf["info"] = octet
        one["rf"] = rf
        out.append(one)
    return out


def send_frames(sim, batch):
    """Queues every frame of the batch at once, in order; honours "wait" and "timeout" of the first."""
    first = batch[0]
    opts = {k: first[k] for k in ("split", "gap", "garbage", "bad_checksum", "no_ack_wait", "burst") if k in first}
    frames = [sim.build_from(f) for f in batch]
    sim.queue_many([(frame, opts) for frame in frames])
    if first.get("wait") and not sim.flush(float(first.get("timeout", 10.0))):
        raise ValueError("timeout: frames not all sent")
    return {"cemi": [frame.hex(" ").upper() for frame in frames]}
