"""Radio devices of the maker's standby and heart-beat protocol for the simulated transceiver.

Installed by knxrf_sim.py, which hands in its own module (`base`) so that the devices here are
ordinary scripted devices (`base.Device`): they are listed by `devices`, removed by
`del_device` and shown by `device_state`, which adds what they heard.

- `sleeper`: a battery device in sleep mode. It is deaf until woken by a write to interface
  object type 50001, property 72 whose value starts with its serial number (the controller's
  standby-on); a standby off (00) by broadcast puts it back to sleep. Every `interval` seconds,
  and on `sleeper_send`, it sends a system broadcast with its serial number in the RF
  information. It answers the kit's system-broadcast write (the one without RF information of
  its own, which awaits an answer) from attempt `from_attempt` on, as `answer` says.
- `pinged`: a permanently powered device that answers the ping (A_PropertyValue_Read of the
  device object's PID 1) from attempt `from_attempt` on, or never.
- `foreign`: a device that answers at once every kit system-broadcast write to 50001/72 that
  names another device, from its own serial number (a peer that must not count as the target).
"""

STANDBY_OBJECT_TYPE = bytes([0xC3, 0x51])
STANDBY_PID = 0x48
A_NETWORKPARAMETER_WRITE = 0x3E4
A_NETWORKPARAMETER_RESPONSE = 0x3DB
ANSWERS = ("echo", "empty", "wrong_type", "wrong_pid", "never")


def standby_value(req):
    """The value of a write to 50001/72, or None."""
    data = bytes(req.tpdu[2:])
    if req.apci != A_NETWORKPARAMETER_WRITE or len(data) < 4:
        return None
    if data[:2] != STANDBY_OBJECT_TYPE or data[2] != STANDBY_PID:
        return None
    return data[3:]


def answer_data(mode, value):
    """The octets after the APCI of the answer a device gives, or None."""
    if mode == "echo":
        return STANDBY_OBJECT_TYPE + bytes([STANDBY_PID]) + value
    if mode == "empty":
        return STANDBY_OBJECT_TYPE + bytes([STANDBY_PID])
    if mode == "wrong_type":
        return bytes([0xC3, 0x52, STANDBY_PID]) + value
    if mode == "wrong_pid":
        return STANDBY_OBJECT_TYPE + bytes([STANDBY_PID + 1]) + value
    return None


def install(base):
    """Adds the commands to the simulator class of `base` (the knxrf_sim module)."""
    for name, fn in commands(base).items():
        setattr(base.Simulator, "cmd_" + name, fn)


def commands(base):
    """The commands of this module: name -> fn(sim, cmd)."""

    class Sleeper(base.Device):
        def __init__(self, cmd):
            super().__init__(cmd)
            if self.sn is None:
                raise base.CommandError("sleeper needs sn")
            self.answer_mode = cmd.get("answer", "echo")
            if self.answer_mode not in ANSWERS:
                raise base.CommandError("answer must be one of %s" % ", ".join(ANSWERS))
            self.from_attempt = int(cmd.get("from_attempt", 1))
            self.interval = float(cmd.get("interval", 0) or 0)
            self.group = cmd.get("group", "0/0/1")
            self.awake = False
            self.attempts = 0
            self.heard = []

        def extra_state(self):
            return {"awake": self.awake, "attempts": self.attempts, "heard": list(self.heard)}

        def answer(self, sim, req):
            value = standby_value(req)
            if value is None:
                return super().answer(sim, req) if self.awake else []
            if not req.system_broadcast:
                # A broadcast to all: heard only while awake.
                if self.awake and req.group and len(value) >= 1:
                    self.heard.append({"command": value[0], "via": "broadcast", "value": base.hexs(value)})
                    if value[0] == 0x00:
                        self.awake = False
                return []
            if value[:6] != self.sn:
                return []
            self.awake = True
            own_frame = req.rf_info() is not None
            self.heard.append({"command": value[6] if len(value) > 6 else None,
                               "via": "frame" if own_frame else "kit", "value": base.hexs(value)})
            if own_frame:
                return []  # the controller's own frame awaits no answer
            self.attempts += 1
            data = answer_data(self.answer_mode, value) if self.attempts >= self.from_attempt else None
            if data is None:
                return []
            return [(A_NETWORKPARAMETER_RESPONSE, data, 0, True)]

    class Pinged(base.Device):
        def __init__(self, cmd):
            super().__init__(cmd)
            self.from_attempt = int(cmd.get("from_attempt", 1))
            self.never = bool(cmd.get("never", False))
            self.pings = 0

        def extra_state(self):
            return {"pings": self.pings}

        def answer(self, sim, req):
            data = bytes(req.tpdu[2:])
            if req.apci == base.A_PROPERTYVALUE_READ and not req.group and req.dst == self.ia and \
                    len(data) >= 4 and data[0] == 0 and data[1] == 1:
                self.pings += 1
                if self.never or self.pings < self.from_attempt:
                    return []
                return [(base.A_PROPERTYVALUE_RESPONSE, data[:4] + bytes([0x00, 0x00]),
                         req.src or sim.own_address(), False)]
            return super().answer(sim, req)

    class Foreign(base.Device):
        def __init__(self, cmd):
            super().__init__(cmd)
            if self.sn is None:
                raise base.CommandError("foreign needs sn")
            self.answer_mode = cmd.get("answer", "echo")
            if self.answer_mode not in ANSWERS:
                raise base.CommandError("answer must be one of %s" % ", ".join(ANSWERS))
            self.answered = 0

        def extra_state(self):
            return {"answered": self.answered}

        def answer(self, sim, req):
            value = standby_value(req)
            if value is None or not req.system_broadcast or req.rf_info() is not None or value[:6] == self.sn:
                return []
            data = answer_data(self.answer_mode, value)
            if data is None:
                return []
            self.answered += 1
            return [(A_NETWORKPARAMETER_RESPONSE, data, 0, True)]

    def add(sim, dev):
        with sim.lock:
            sim.devices = [d for d in sim.devices if d.ia != dev.ia] + [dev]
        return {"device": dev.describe()}

    def alive_fields(dev, cmd):
        fields = {"src": dev.ia, "dst": dev.group, "group": True, "system_broadcast": True,
                  "apci": 0x080, "data": "01", "rf": dict(dev.rf), "sn": base.hexs(dev.sn)}
        fields.update({k: v for k, v in cmd.items() if k not in ("cmd", "ia", "sn", "id")})
        return fields

    def periodic(sim, dev):
        with sim.lock:
            if dev not in sim.devices:
                return
        sim.queue_frame(sim.build_from(alive_fields(dev, {})))
        sim.after(dev.interval, lambda: periodic(sim, dev))

    def cmd_sleeper(sim, cmd):
        dev = Sleeper(cmd)
        out = add(sim, dev)
        if dev.interval > 0:
            sim.after(dev.interval, lambda: periodic(sim, dev))
        return out

    def cmd_sleeper_send(sim, cmd):
        ia = base.knx_addr(cmd["ia"], "ia")
        with sim.lock:
            dev = next((d for d in sim.devices if d.ia == ia and isinstance(d, Sleeper)), None)
        if dev is None:
            raise base.CommandError("no sleeper %s" % cmd["ia"])
        return sim.cmd_inject(alive_fields(dev, cmd))

    def cmd_pinged(sim, cmd):
        return add(sim, Pinged(cmd))

    def cmd_foreign(sim, cmd):
        return add(sim, Foreign(cmd))

    return {"sleeper": cmd_sleeper, "sleeper_send": cmd_sleeper_send, "pinged": cmd_pinged,
            "foreign": cmd_foreign}
