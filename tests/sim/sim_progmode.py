"""Radio devices for the broadcast management procedures, behind the simulated
transceiver: each has a serial number, an individual address, an RF domain
address and a programming-mode switch, and keeps what the library writes.

- In programming mode a device answers A_IndividualAddress_Read (broadcast)
  with A_IndividualAddress_Response and A_DomainAddress_Read (system
  broadcast) with A_DomainAddress_Response; it takes the address of
  A_IndividualAddress_Write and A_DomainAddress_Write.
- By serial number, whatever its mode: A_IndividualAddressSerialNumber_Read
  and _Write, A_DomainAddressSerialNumber_Read and _Write.
- A_DomainAddressSelective_Read of type 1: every device whose domain address
  lies in the range answers (type 2 is the just-powered discovery's).
Answers to system broadcasts go by system broadcast with the device's serial
number in the RF information; the others by broadcast.

Commands (see PROTOCOL.md): pm_device, pm_devices, pm_clear. knxrf_sim.py
calls on_radio() for every request that goes on the radio and command() for
the command names it does not know itself.
"""

A_INDIVIDUALADDRESS_WRITE = 0x0C0
A_INDIVIDUALADDRESS_READ = 0x100
A_INDIVIDUALADDRESS_RESPONSE = 0x140
A_IA_SN_READ = 0x3DC
A_IA_SN_RESPONSE = 0x3DD
A_IA_SN_WRITE = 0x3DE
A_DOMAINADDRESS_WRITE = 0x3E0
A_DOMAINADDRESS_READ = 0x3E1
A_DOMAINADDRESS_RESPONSE = 0x3E2
A_DOMAINADDRESS_SELECTIVE_READ = 0x3E3
A_DOA_SN_READ = 0x3EC
A_DOA_SN_RESPONSE = 0x3ED
A_DOA_SN_WRITE = 0x3EE

SELECTIVE_RANGE_TYPE = 1


class ProgModeDevices:
    def __init__(self, sim, parse_hex, knx_addr, hexs):
        self.sim = sim
        self.parse_hex = parse_hex
        self.knx_addr = knx_addr
        self.hexs = hexs
        self.devices = []   # {"sn", "ia", "doa", "prog", "delay", "count"}, in the order added

    # --- commands -------------------------------------------------------------
    def command(self, name):
        return {"pm_device": self.cmd_pm_device,
                "pm_devices": self.cmd_pm_devices,
                "pm_clear": self.cmd_pm_clear}.get(name)

    def _six(self, text, name):
        value = self.parse_hex(text)
        if len(value) != 6:
            raise ValueError("%s needs 6 octets" % name)
        return value

    def cmd_pm_device(self, cmd):
        """Adds a device, or replaces the one with the same serial number."""
        count = int(cmd.get("count", 1))
        if count < 1 or count > 100:
            raise ValueError("count out of range")
        dev = {"sn": self._six(cmd["sn"], "sn"), "ia": self.knx_addr(cmd.get("ia", 0x05FF), "ia"),
               "doa": self._six(cmd.get("doa", "00 00 00 00 00 00"), "doa"),
               "prog": bool(cmd.get("prog_mode", True)), "delay": float(cmd.get("delay", 0.0)), "count": count}
        with self.sim.lock:
            self.devices = [d for d in self.devices if d["sn"] != dev["sn"]] + [dev]
        return {}

    def cmd_pm_devices(self, cmd):
        with self.sim.lock:
            return {"devices": [{"sn": self.hexs(d["sn"]), "ia": d["ia"], "doa": self.hexs(d["doa"]),
                                 "prog_mode": d["prog"]} for d in self.devices]}

    def cmd_pm_clear(self, cmd):
        with self.sim.lock:
            self.devices = []
        return {}

    # --- radio ------------------------------------------------------------------
    def on_radio(self, req):
        """Answers (and takes the writes of) a request on the radio; True when a device answered."""
        apci = req.apci
        if apci is None:
            return False
        data = bytes(req.tpdu[2:])
        answers = []
        with self.sim.lock:  # writes change the devices, read by pm_devices
            for dev in self.devices:
                answers.extend((dev, a) for a in self._answer(dev, req, apci, data))
        for dev, (reply_apci, reply_data, system_broadcast) in answers:
            self._send(req, dev, reply_apci, reply_data, system_broadcast)
        return bool(answers)

    def _answer(self, dev, req, apci, data):
        """The (apci, data, system broadcast) answers of one device; applies its writes."""
        sb = req.system_broadcast
        if apci == A_INDIVIDUALADDRESS_READ and req.group and req.dst == 0 and dev["prog"]:
            return [(A_INDIVIDUALADDRESS_RESPONSE, b"", False)]
        if apci == A_INDIVIDUALADDRESS_WRITE and req.group and req.dst == 0 and dev["prog"] and len(data) >= 2:
            dev["ia"] = (data[0] << 8) | data[1]
            return []
        if apci == A_DOMAINADDRESS_READ and sb and dev["prog"]:
            return [(A_DOMAINADDRESS_RESPONSE, dev["doa"], True)]
        if apci == A_DOMAINADDRESS_WRITE and sb and dev["prog"] and len(data) >= 6:
            dev["doa"] = data[:6]
            return []
        if apci == A_DOMAINADDRESS_SELECTIVE_READ and sb and len(data) >= 13 and data[0] == SELECTIVE_RANGE_TYPE:
            if data[1:7] <= dev["doa"] <= data[7:13]:
                return [(A_DOMAINADDRESS_RESPONSE, dev["doa"], True)]
            return []
        if len(data) < 6 or data[:6] != dev["sn"]:
            return []
        if apci == A_IA_SN_READ:
            return [(A_IA_SN_RESPONSE, dev["sn"] + bytes(4), sb)]
        if apci == A_IA_SN_WRITE and len(data) >= 8:
            dev["ia"] = (data[6] << 8) | data[7]
            return []
        if apci == A_DOA_SN_READ and sb:
            return [(A_DOA_SN_RESPONSE, dev["sn"] + dev["doa"], True)]
        if apci == A_DOA_SN_WRITE and sb and len(data) >= 12:
            dev["doa"] = data[6:12]
            return []
        return []

    def _send(self, req, dev, apci, data, system_broadcast):
        reply = {"src": dev["ia"], "dst": 0, "group": True, "apci": apci, "data": self.hexs(data),
                 "delay": dev["delay"], "count": dev["count"], "rf": True}
        if system_broadcast:
            reply.update({"system_broadcast": True, "sn": self.hexs(dev["sn"])})
        self.sim.send_reply(reply, req, None)
