"""Update-capable radio devices behind the simulated transceiver.

Each device plays the update protocol of A_UpdateClientSoftware: requests
0x3F6 (system broadcast to 0x0000) and responses 0x3F7 (payload: respErrInd,
sub-type (4, MSB first), Update ID (4, MSB first), data). Its properties:
PID 220 of object 0 is its Update ID (written and read back by the
engine), PID 221 the pattern of the running stack (55 AA 55 AA standard,
AA 55 AA 55 update). A request is taken when its Update ID base (bits
8..31) is the device's own and its selector has the device's bit; answers
come from the device's own address with its own Update ID.

  0x10 -> 0x11 (44 octets of versions), 0x16 -> 0x17 (update stack),
  0x13 -> 0x14 (then a reboot of "reboot" seconds, silent, standard stack),
  0x1B / 0x1D -> 0x1C (new area: block count, address), 0x1F stored without
  answer, 0x29 -> 0x2A (checksum 0, bitmap: bit 7 of octet i = block 8i),
  0x36 -> 0x37 (stored again; answer carries the block number MSB first),
  0x32 -> 0x33 (page bitmap, 4 blocks a page), 0x2D -> 0x2D (the protocol
  names no answer to a reset: answered under its own sub-type, then a
  restart of "reboot" seconds, silent, standard stack).
Sub-types other than 0x10, 0x13, 0x16 are taken only on the update stack.

Fault switches (command update_fault): drop blocks (a list or every n-th,
for the first "passes" receptions of a block, null: always), report held
blocks missing, refuse a sub-type (a respErrInd, or "silent"), never return
to the standard stack, answer with a wrong Update ID base.

Commands: update_device, update_fault, update_clear; device_state also
shows an update device's image. knxrf_sim.py calls on_radio() for every
request on the radio, command() for names it does not know, state() from
device_state.
"""

import threading
import time

A_PROPERTYVALUE_READ = 0x3D5
A_PROPERTYVALUE_RESPONSE = 0x3D6
A_PROPERTYVALUE_WRITE = 0x3D7
A_UPDATE_REQUEST = 0x3F6
A_UPDATE_RESPONSE = 0x3F7

PID_UPDATE_ID = 220
PID_UPDATE_FLAG = 221
STANDARD = bytes([0x55, 0xAA, 0x55, 0xAA])
UPDATE = bytes([0xAA, 0x55, 0xAA, 0x55])
BLOCK = 128

VERSION_REQ, VERSION_RESP = 0x10, 0x11
STD_REQ, STD_RESP = 0x13, 0x14
UPD_REQ, UPD_RESP = 0x16, 0x17
START_REQ, START_RESP, START_REQ_WITH_ADDR = 0x1B, 0x1C, 0x1D
BLOCK_DATA = 0x1F
IMAGE_CHECK_REQ, IMAGE_CHECK_RESP = 0x29, 0x2A
RESET_REQ = 0x2D
PAGE_STATE_REQ, PAGE_STATE_RESP = 0x32, 0x33
CORRECT_REQ, CORRECT_RESP = 0x36, 0x37
NO_ERR = 0xFF


def answer_sub(sub):
    """The sub-type a request is answered under: both start requests by the
    start response, the reset under its own, every other by the next code."""
    if sub in (START_REQ, START_REQ_WITH_ADDR):
        return START_RESP
    if sub == RESET_REQ:
        return RESET_REQ
    return sub + 1


class UpdateDevice:
    def __init__(self, cmd, parse_hex, knx_addr):
        self.ia = knx_addr(cmd["ia"], "ia")
        self.sn = parse_hex(cmd["sn"]) if cmd.get("sn") is not None else bytes(6)
        if len(self.sn) != 6:
            raise ValueError("sn needs 6 octets")
        self.name = cmd.get("name", "")
        self.reboot = float(cmd.get("reboot", 0.0))
        self.versions = parse_hex(cmd.get("versions", "")) if cmd.get("versions") else \
            bytes(range(1, 31)) + bytes([0, 0x40, 0x02, 0x00, 0, 10, 0, 20, 0, 128])
        self.update_id = None          # PID 220 (4 octets) once written
        self.stack = STANDARD
        self.silent_until = 0.0        # rebooting: no answer at all
        self.areas = []                # [{"address", "blocks", "held": {n: bytes}, "received": {n: count}}]
        self.area = None
        self.faults = {}
        self.log = []                  # sub-types taken, in order

    def describe(self):
        return {"ia": self.ia, "sn": self.sn.hex(" ").upper(), "name": self.name}


class UpdateDevices:
    def __init__(self, sim, parse_hex, knx_addr, hexs):
        self.sim = sim
        self.parse_hex = parse_hex
        self.knx_addr = knx_addr
        self.hexs = hexs
        self.devices = []
        self.lock = threading.RLock()

    # --- commands -------------------------------------------------------------
    def command(self, name):
        return {"update_device": self.cmd_update_device,
                "update_fault": self.cmd_update_fault,
                "update_clear": self.cmd_update_clear}.get(name)

    def _find(self, cmd):
        ia = self.knx_addr(cmd["ia"], "ia")
        for d in self.devices:
            if d.ia == ia:
                return d
        raise ValueError("no update device %s" % cmd["ia"])

    def cmd_update_device(self, cmd):
        """Adds (or replaces, by "ia") an update device: "sn", "name",
        "reboot" (seconds silent after the switch to the standard stack),
        "versions" (hex, the 44 octets of the version answer after the stack)."""
        dev = UpdateDevice(cmd, self.parse_hex, self.knx_addr)
        with self.lock:
            self.devices = [d for d in self.devices if d.ia != dev.ia] + [dev]
        return {"device": dev.describe()}

    def cmd_update_fault(self, cmd):
        """Sets the fault switches of one device (each given field replaces
        its switch; null clears it): "drop" {"blocks": [..], "every": n,
        "passes": p} — receptions of those blocks (0x1F and 0x36) lost, for a
        block's first p receptions (null: always); "report_missing": [held
        blocks reported missing]; "refuse" {"0x1D": code or "silent"};
        "never_return": true — stays on the update stack after 0x13;
        "wrong_id": true — answers carry another Update ID base."""
        with self.lock:
            dev = self._find(cmd)
            for key in ("drop", "report_missing", "refuse", "never_return", "wrong_id"):
                if key in cmd:
                    if cmd[key] is None:
                        dev.faults.pop(key, None)
                    else:
                        dev.faults[key] = cmd[key]
            refuse = dev.faults.get("refuse") or {}
            dev.faults["refuse_codes"] = {int(k, 0): v for k, v in refuse.items()}
        return {}

    def cmd_update_clear(self, cmd):
        with self.lock:
            self.devices = []
        return {}

    def state(self, ia):
        """device_state of an update device, or None: its properties, the
        running stack, the sub-types it took and the image it holds per area
        ("data": every block, missing ones as FF; "missing": their numbers)."""
        with self.lock:
            for d in self.devices:
                if d.ia != ia:
                    continue
                areas = []
                for a in d.areas:
                    if a["blocks"] == 0:
                        continue
                    data = b"".join(a["held"].get(n, b"\xFF" * BLOCK) for n in range(a["blocks"]))
                    areas.append({"address": a["address"], "blocks": a["blocks"], "data": self.hexs(data),
                                  "missing": [n for n in range(a["blocks"]) if n not in a["held"]],
                                  "receptions": sum(a["received"].values())})
                props = {"0/%d" % PID_UPDATE_FLAG: self.hexs(d.stack)}
                if d.update_id is not None:
                    props["0/%d" % PID_UPDATE_ID] = self.hexs(d.update_id)
                return {"properties": props, "memory": {}, "group_values": {},
                        "stack": "update" if d.stack == UPDATE else "standard",
                        "update_id": int.from_bytes(d.update_id, "big") if d.update_id else None,
                        "taken": d.log, "areas": areas}
        return None

    # --- radio ---------------------------------------------------------------
    def on_radio(self, req):
        """Handles a request that went on the radio; True when it was one of ours."""
        apci = req.apci
        if apci is None:
            return False
        data = bytes(req.tpdu[2:])
        with self.lock:
            devices = list(self.devices)
        if not devices:
            return False
        now = time.monotonic()
        if apci == A_UPDATE_REQUEST:
            if len(data) < 9:
                return True
            for d in devices:
                with self.lock:
                    answer = self._update(d, req, data, now)
                if answer is not None:
                    self._answer(req, d, A_UPDATE_RESPONSE, answer)
            return True
        if apci in (A_PROPERTYVALUE_READ, A_PROPERTYVALUE_WRITE) and not req.group and len(data) >= 4:
            for d in devices:
                if d.ia != req.dst or now < d.silent_until:
                    continue
                with self.lock:
                    answer = self._property(d, apci, data)
                if answer is not None:
                    self._answer(req, d, A_PROPERTYVALUE_RESPONSE, answer)
                return True
        return False

    def _answer(self, req, dev, apci, data):
        reply = {"src": dev.ia, "dst": req.src or self.sim.own_address(), "apci": apci,
                 "data": self.hexs(data), "rf": True}
        self.sim.send_reply(reply, req, None)

    def _property(self, d, apci, data):
        oi, pid = data[0], data[1]
        head = data[:4]
        if oi != 0 or pid not in (PID_UPDATE_ID, PID_UPDATE_FLAG):
            return bytes([oi, pid, data[2] & 0x0F, data[3]])   # no such property: NoE 0
        if apci == A_PROPERTYVALUE_WRITE:
            if pid == PID_UPDATE_ID and len(data) == 8:
                d.update_id = data[4:8]
                return data
            return bytes([oi, pid, data[2] & 0x0F, data[3]])
        if pid == PID_UPDATE_ID:
            return head + (d.update_id if d.update_id is not None else bytes(4))
        return head + d.stack

    def _update(self, d, req, data, now):
        """The response payload for a request this device takes, or None."""
        if d.update_id is None or now < d.silent_until:
            return None
        sub = int.from_bytes(data[1:5], "big")
        uid = int.from_bytes(data[5:9], "big")
        own = int.from_bytes(d.update_id, "big")
        if (uid & 0xFFFFFF00) != (own & 0xFFFFFF00) or not (uid & own & 0xFF):
            return None
        body = data[9:]
        if sub not in (VERSION_REQ, STD_REQ, UPD_REQ) and d.stack != UPDATE:
            return None
        d.log.append(sub)
        refuse = d.faults.get("refuse_codes", {}).get(sub)
        if refuse == "silent":
            return None
        if sub == BLOCK_DATA:
            self._store(d, body, sub)
            return None
        code = NO_ERR if refuse is None else int(refuse)
        answer_id = own ^ 0x00010000 if d.faults.get("wrong_id") else own

        def resp(rsub, rdata=b""):
            return bytes([code]) + rsub.to_bytes(4, "big") + answer_id.to_bytes(4, "big") + bytes(rdata)

        if refuse is not None:
            # Refused with the code, under the sub-type of the request's own answer.
            return resp(answer_sub(sub))
        if sub == VERSION_REQ:
            return resp(VERSION_RESP, d.stack + d.versions[:40].ljust(40, b"\x00"))
        if sub == UPD_REQ:
            d.stack = UPDATE
            return resp(UPD_RESP, UPDATE)
        if sub == STD_REQ:
            if d.faults.get("never_return"):
                return resp(STD_RESP, UPDATE)
            d.stack = STANDARD
            d.silent_until = now + d.reboot
            return resp(STD_RESP, STANDARD)
        if sub in (START_REQ, START_REQ_WITH_ADDR):
            blocks = int.from_bytes(body[0:2], "little") if len(body) >= 2 else 0
            address = int.from_bytes(body[2:6], "little") if sub == START_REQ_WITH_ADDR and len(body) >= 6 else 0
            d.area = {"address": address, "blocks": blocks, "held": {}, "received": {}}
            d.areas = [a for a in d.areas if a["address"] != address] + [d.area]
            return resp(START_RESP)
        if sub == IMAGE_CHECK_REQ:
            return resp(IMAGE_CHECK_RESP, bytes(4) + self._bitmap(d))
        if sub == CORRECT_REQ:
            if not self._store(d, body, sub):
                return None   # lost on the radio: no answer either
            return resp(CORRECT_RESP, body[0:2][::-1])
        if sub == PAGE_STATE_REQ:
            return resp(PAGE_STATE_RESP, self._pages(d))
        if sub == RESET_REQ:
            d.stack = STANDARD
            d.silent_until = now + d.reboot
            return resp(RESET_REQ)
        return resp(answer_sub(sub))

    def _store(self, d, body, sub):
        """Stores one block; False when the fault switches lose it."""
        if len(body) < 2:
            return False
        number = int.from_bytes(body[0:2], "little")
        area = d.area
        if area is None:
            return True
        received = area["received"].get(number, 0) + 1
        area["received"][number] = received
        drop = d.faults.get("drop")
        if drop:
            passes = drop.get("passes")
            listed = number in (drop.get("blocks") or [])
            every = drop.get("every")
            if every and (number + 1) % int(every) == 0:
                listed = True
            if listed and (passes is None or received <= int(passes)):
                return False
        if number < area["blocks"] and len(body) >= 2 + BLOCK:
            area["held"][number] = bytes(body[2:2 + BLOCK])
        return True

    def _bitmap(self, d):
        area = d.area
        if area is None:
            return b""
        n = area["blocks"]
        missing = set(d.faults.get("report_missing") or [])
        out = bytearray((n + 7) // 8)
        for b in range(n):
            if b in area["held"] and b not in missing:
                out[b // 8] |= 0x80 >> (b % 8)
        return bytes(out)

    def _pages(self, d):
        area = d.area
        if area is None:
            return b""
        n = area["blocks"]
        out = bytearray((n + 31) // 32)
        for p in range((n + 3) // 4):
            if all(b in area["held"] for b in range(p * 4, min(n, p * 4 + 4))):
                out[p // 8] |= 0x80 >> (p % 8)
        return bytes(out)
