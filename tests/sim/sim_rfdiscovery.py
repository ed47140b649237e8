"""Radio devices for the discovery services, behind the simulated transceiver.

- Unconfigured devices still carry the RF default individual address 0x05FF
  and the all-zero domain. They answer an A_PropertyValue_Read of the serial
  number (object 0, PID 11) sent to 0x05FF, but only while the transceiver
  itself works in the all-zero domain (PID 82 is 00 00 00 00 00 00): a radio
  frame of another domain never reaches them.
- Just-powered devices answer an A_DomainAddressSelective_Read of type 2
  whose range holds their domain address with an A_DomainAddress_Response by
  system broadcast, their serial number in the RF information.

Commands (see PROTOCOL.md): rf_unconfigured, rf_just_powered, rf_clear.
knxrf_sim.py calls on_radio() for every request that goes on the radio and
command() for the command names it does not know itself.
"""

A_PROPERTYVALUE_READ = 0x3D5
A_PROPERTYVALUE_RESPONSE = 0x3D6
A_DOMAINADDRESS_RESPONSE = 0x3E2
A_DOMAINADDRESS_SELECTIVE_READ = 0x3E3

RF_DEFAULT_ADDRESS = 0x05FF
PID_SERIAL_NUMBER = 11
JUST_POWERED_TYPE = 2
ZERO_DOMAIN = bytes(6)


class RfDiscovery:
    def __init__(self, sim, parse_hex, knx_addr, hexs):
        self.sim = sim
        self.parse_hex = parse_hex
        self.knx_addr = knx_addr
        self.hexs = hexs
        self.unconfigured = []   # {"sn", "delay", "count"}
        self.just_powered = []   # {"sn", "doa", "ia", "delay", "count"}

    # --- commands -------------------------------------------------------------
    def command(self, name):
        return {"rf_unconfigured": self.cmd_rf_unconfigured,
                "rf_just_powered": self.cmd_rf_just_powered,
                "rf_clear": self.cmd_rf_clear}.get(name)

    def _six(self, text, name):
        value = self.parse_hex(text)
        if len(value) != 6:
            raise ValueError("%s needs 6 octets" % name)
        return value

    def _timing(self, cmd, index):
        delay = float(cmd.get("delay", 0.0)) + index * float(cmd.get("spacing", 0.0))
        count = int(cmd.get("count", 1))
        if count < 1 or count > 100:
            raise ValueError("count out of range")
        return delay, count

    def cmd_rf_unconfigured(self, cmd):
        """Adds unconfigured devices: "sn" (one) or "sns" (a list); device k of
        the list answers after delay + k * spacing seconds, count copies."""
        sns = cmd.get("sns") if cmd.get("sns") is not None else [cmd["sn"]]
        added = []
        for k, sn in enumerate(sns):
            delay, count = self._timing(cmd, k)
            added.append({"sn": self._six(sn, "sn"), "delay": delay, "count": count})
        with self.sim.lock:
            self.unconfigured.extend(added)
        return {"devices": len(added)}

    def cmd_rf_just_powered(self, cmd):
        """Adds a just-powered device: "sn", "doa" (its domain address), "ia"."""
        delay, count = self._timing(cmd, 0)
        dev = {"sn": self._six(cmd["sn"], "sn"), "doa": self._six(cmd["doa"], "doa"),
               "ia": self.knx_addr(cmd.get("ia", RF_DEFAULT_ADDRESS), "ia"), "delay": delay, "count": count}
        with self.sim.lock:
            self.just_powered.append(dev)
        return {}

    def cmd_rf_clear(self, cmd):
        with self.sim.lock:
            self.unconfigured = []
            self.just_powered = []
        return {}

    # --- radio ------------------------------------------------------------------
    def on_radio(self, req):
        """Answers a request that went on the radio; True when a device answered."""
        apci = req.apci
        data = bytes(req.tpdu[2:])
        with self.sim.lock:
            unconfigured = list(self.unconfigured)
            just_powered = list(self.just_powered)
        answered = False
        if (apci == A_PROPERTYVALUE_READ and not req.group and req.dst == RF_DEFAULT_ADDRESS
                and len(data) >= 4 and data[0] == 0 and data[1] == PID_SERIAL_NUMBER
                and self.sim.domain_address() == ZERO_DOMAIN):
            for dev in unconfigured:
                self._send(req, dev, RF_DEFAULT_ADDRESS, False, A_PROPERTYVALUE_RESPONSE,
                           bytes([0, PID_SERIAL_NUMBER, data[2], data[3]]) + dev["sn"])
                answered = True
        if apci == A_DOMAINADDRESS_SELECTIVE_READ and req.system_broadcast and len(data) >= 13 \
                and data[0] == JUST_POWERED_TYPE:
            start, end = data[1:7], data[7:13]
            for dev in just_powered:
                if start <= dev["doa"] <= end:
                    self._send(req, dev, dev["ia"], True, A_DOMAINADDRESS_RESPONSE, dev["doa"])
                    answered = True
        return answered

    def _send(self, req, dev, src, system_broadcast, apci, data):
        reply = {"src": src, "apci": apci, "data": self.hexs(data), "delay": dev["delay"], "count": dev["count"],
                 "rf": True}
        if system_broadcast:
            reply.update({"dst": 0, "group": True, "system_broadcast": True, "sn": self.hexs(dev["sn"])})
        self.sim.send_reply(reply, req, None)
