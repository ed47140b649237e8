#!/usr/bin/env python3
"""Simulated KNX RF transceiver on a pseudo-terminal.

Plays the transceiver side of an FT1.2 serial link carrying cEMI: it
acknowledges and checks the host's frames, answers local device management
from a property table, confirms L_Data.req, injects L_Data.ind with KNX RF
additional information and runs scripted remote devices. Every frame in
both directions is recorded with a timestamp.

It is controlled by JSON lines on standard input and answers each command
with one JSON line on standard output (see PROTOCOL.md). The first line it
prints names the slave side of the pty. It exits when standard input closes.

Python standard library only; it shares no code with the library under
test, so an encoding fault cannot hide behind the same fault in the peer.
"""

import collections
import heapq
import json
import os
import select
import struct
import sys
import termios
import threading
import time
import tty

import sim_burst
import sim_devicemonitor
import sim_pace
import sim_progmode
import sim_rfdiscovery
import sim_update

# --- FT1.2 ---------------------------------------------------------------
START_VAR = 0x68       # start of a variable-length frame
START_FIXED = 0x10     # start of a fixed-length frame
END = 0x16             # end of every frame
ACK = 0xE5             # single-character acknowledgement
FCB = 0x20             # frame-count bit of the control field
CTRL_HOST_RESET = 0x40 # host's reset: 10 40 40 16
CTRL_SIM_FIRST = 0xF3  # transceiver's data frame, FCB set
CTRL_SIM_NEXT = 0xD3   # transceiver's data frame, FCB clear

# --- cEMI message codes ----------------------------------------------------
L_DATA_REQ = 0x11
L_DATA_CON = 0x2E
L_DATA_IND = 0x29
M_PROPREAD_REQ = 0xFC
M_PROPREAD_CON = 0xFB
M_PROPWRITE_REQ = 0xF6
M_PROPWRITE_CON = 0xF5
M_RESET_REQ = 0xF1
M_RESET_IND = 0xF0

# --- interface objects and properties --------------------------------------
IOT_DEVICE = 0
IOT_CEMI_SERVER = 8
PID_SERIAL_NUMBER = 11
PID_SUBNET_ADDR = 57
PID_DEVICE_ADDR = 58
PID_DOMAIN_ADDRESS = 70
PID_MEDIUM_TYPE = 51
PID_COMM_MODE = 52
PID_RF_DOMAIN_ADDRESS = 82
PID_DEVICE_DESCRIPTOR = 83

# cEMI property error codes
ERR_READ_ONLY = 0x05
ERR_VOID_DP = 0x07
ERR_TYPE_CONFLICT = 0x08
ERR_INDEX_RANGE = 0x09

# --- application layer services (10-bit APCI) -------------------------------
A_GROUPVALUE_READ = 0x000
A_GROUPVALUE_RESPONSE = 0x040
A_MEMORY_READ = 0x200
A_MEMORY_RESPONSE = 0x240
A_MEMORY_WRITE = 0x280
A_DEVICEDESCRIPTOR_READ = 0x300
A_DEVICEDESCRIPTOR_RESPONSE = 0x340
A_PROPERTYVALUE_READ = 0x3D5
A_PROPERTYVALUE_RESPONSE = 0x3D6
A_PROPERTYVALUE_WRITE = 0x3D7
A_INDIVIDUALADDRESS_SN_READ = 0x3DC
A_INDIVIDUALADDRESS_SN_RESPONSE = 0x3DD

RF_INFO_TYPE = 0x02
RF_INFO_LEN = 8


def hexs(data):
    """Bytes as upper-case hex octets separated by spaces."""
    return " ".join("%02X" % b for b in data)


def parse_hex(text):
    """Hex octets with or without separators ("68 0B", "680b", "68:0b")."""
    if isinstance(text, list):
        return bytes(int(v) & 0xFF for v in text)
    if not isinstance(text, str):
        raise ValueError("expected a hex string")
    clean = text.replace(" ", "").replace(":", "").replace("-", "").replace(",", "")
    if len(clean) % 2:
        raise ValueError("odd number of hex digits in %r" % text)
    return bytes.fromhex(clean)


def compile_pattern(text):
    """A hex prefix pattern; ".." or "??" matches any octet.

    Returns a list of ints, None for a wildcard octet."""
    if text is None:
        return None
    items = text.split() if (" " in text.strip()) else [text[i:i + 2] for i in range(0, len(text), 2)]
    out = []
    for item in items:
        if item in ("..", "??", "xx", "XX"):
            out.append(None)
        else:
            out.append(int(item, 16))
    return out


def pattern_matches(pattern, data):
    if pattern is None:
        return True
    if len(data) < len(pattern):
        return False
    for want, got in zip(pattern, data):
        if want is not None and want != got:
            return False
    return True


def checksum(control, data):
    return (control + sum(data)) & 0xFF


def ft12_frame(control, cemi):
    length = 1 + len(cemi)
    return bytes([START_VAR, length, length, START_VAR, control]) + bytes(cemi) + \
        bytes([checksum(control, cemi), END])


def as_int(value, name):
    if isinstance(value, bool) or not isinstance(value, (int, str)):
        raise ValueError("%s must be an integer" % name)
    if isinstance(value, str):
        return int(value, 0)
    return value


def knx_addr(value, name):
    """An address as int, "0x1105", "1.1.5" (individual) or "1/2/3" (group)."""
    if isinstance(value, str) and "." in value:
        a, l, d = (int(p) for p in value.split("."))
        return (a << 12) | (l << 8) | d
    if isinstance(value, str) and "/" in value:
        parts = [int(p) for p in value.split("/")]
        if len(parts) == 3:
            return (parts[0] << 11) | (parts[1] << 8) | parts[2]
        return (parts[0] << 11) | parts[1]
    v = as_int(value, name)
    if not 0 <= v <= 0xFFFF:
        raise ValueError("%s out of range" % name)
    return v


class CommandError(Exception):
    pass


# --- cEMI L_Data view --------------------------------------------------------
class LData:
    """Decoded cEMI L_Data frame (standard or extended)."""

    def __init__(self, raw):
        raw = bytes(raw)
        if len(raw) < 2:
            raise ValueError("short cEMI frame")
        self.raw = raw
        self.code = raw[0]
        addil = raw[1]
        pos = 2 + addil
        if len(raw) < pos + 7:
            raise ValueError("short L_Data frame")
        self.addinfo = raw[2:pos]
        self.ctrl1 = raw[pos]
        self.ctrl2 = raw[pos + 1]
        self.src = (raw[pos + 2] << 8) | raw[pos + 3]
        self.dst = (raw[pos + 4] << 8) | raw[pos + 5]
        self.length = raw[pos + 6]
        self.tpdu = raw[pos + 7:]

    @property
    def group(self):
        return bool(self.ctrl2 & 0x80)

    @property
    def system_broadcast(self):
        return not (self.ctrl1 & 0x10)

    @property
    def apci(self):
        if len(self.tpdu) < 2:
            return None
        return ((self.tpdu[0] & 0x03) << 8) | self.tpdu[1]

    def rf_info(self):
        """(rf_info, six octets, lfn) of the leading RF block, or None."""
        ai = self.addinfo
        if len(ai) >= 2 + RF_INFO_LEN and ai[0] == RF_INFO_TYPE and ai[1] == RF_INFO_LEN:
            return ai[2], ai[3:9], ai[9]
        return None


def build_ldata(code, src, dst, tpdu, group=False, system_broadcast=False, priority=3,
                hops=6, rf=None, ctrl1=None, ctrl2=None, addinfo=None, repeat_flag=True):
    """Builds a cEMI L_Data frame. rf is (rf_info, six octets, lfn) or None."""
    tpdu = bytes(tpdu)
    if not tpdu:
        raise ValueError("empty TPDU")
    length = len(tpdu) - 1
    if length > 254:
        raise ValueError("TPDU too long")
    if ctrl1 is None:
        ctrl1 = (0x80 if length <= 15 else 0x00) | (0x20 if repeat_flag else 0x00) | \
            (0x00 if system_broadcast else 0x10) | ((priority & 0x03) << 2)
    if ctrl2 is None:
        ctrl2 = (0x80 if group else 0x00) | ((hops & 0x07) << 4)
    info = b""
    if addinfo is not None:
        info = bytes(addinfo)
    elif rf is not None:
        rf_info, six, lfn = rf
        if len(six) != 6:
            raise ValueError("RF serial number / domain address needs 6 octets")
        info = bytes([RF_INFO_TYPE, RF_INFO_LEN, rf_info & 0xFF]) + bytes(six) + bytes([lfn & 0xFF])
    return bytes([code, len(info)]) + info + bytes([ctrl1 & 0xFF, ctrl2 & 0xFF, src >> 8, src & 0xFF,
                                                    dst >> 8, dst & 0xFF, length]) + tpdu


def apdu_bytes(apci, data=b""):
    """TPDU of a connectionless service: TPCI 0, 10-bit APCI, then data."""
    return bytes([(apci >> 8) & 0x03, apci & 0xFF]) + bytes(data)


# --- pcap --------------------------------------------------------------------
LINKTYPE_WIRESHARK_UPPER_PDU = 252
EXP_PDU_TAG_PROTO_NAME = 12


def pcap_header():
    return struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, LINKTYPE_WIRESHARK_UPPER_PDU)


def pcap_record(wall, cemi):
    name = b"cemi"
    padded = name + b"\0" * ((4 - len(name) % 4) % 4)
    tags = struct.pack(">HH", EXP_PDU_TAG_PROTO_NAME, len(padded)) + padded + struct.pack(">HH", 0, 0)
    payload = tags + bytes(cemi)
    sec = int(wall)
    usec = int((wall - sec) * 1e6)
    return struct.pack("<IIII", sec, usec, len(payload), len(payload)) + payload


# --- radio side ------------------------------------------------------------------
def match_spec(spec):
    """A request filter from a rule's "match" object."""
    if spec is None:
        spec = {}
    out = {}
    for key in ("src", "dst"):
        if spec.get(key) is not None:
            out[key] = knx_addr(spec[key], key)
    if spec.get("group") is not None:
        out["group"] = bool(spec["group"])
    if spec.get("system_broadcast") is not None:
        out["system_broadcast"] = bool(spec["system_broadcast"])
    if spec.get("apci") is not None:
        out["apci"] = as_int(spec["apci"], "apci")
    for key in ("apdu", "cemi"):
        if spec.get(key) is not None:
            out[key] = compile_pattern(spec[key])
    if spec.get("sn") is not None:
        out["sn"] = parse_hex(spec["sn"])
    return out


def request_matches(spec, req):
    if "src" in spec and req.src != spec["src"]:
        return False
    if "dst" in spec and req.dst != spec["dst"]:
        return False
    if "group" in spec and req.group != spec["group"]:
        return False
    if "system_broadcast" in spec and req.system_broadcast != spec["system_broadcast"]:
        return False
    if "apci" in spec and req.apci != spec["apci"]:
        return False
    if "apdu" in spec and not pattern_matches(spec["apdu"], req.tpdu):
        return False
    if "cemi" in spec and not pattern_matches(spec["cemi"], req.raw):
        return False
    if "sn" in spec:
        rf = req.rf_info()
        if rf is None or bytes(rf[1]) != spec["sn"]:
            return False
    return True


class Rule:
    """When a request matches, send these answers (generic scripted device)."""

    def __init__(self, sim, cmd):
        self.spec = match_spec(cmd.get("match"))
        self.replies = cmd.get("reply", [])
        if isinstance(self.replies, dict):
            self.replies = [self.replies]
        if not isinstance(self.replies, list):
            raise CommandError("reply must be an object or a list of objects")
        self.times = cmd.get("times")
        self.hits = 0
        self.name = cmd.get("name")
        # build once to report errors at once; answers are rebuilt per request
        dummy = LData(build_ldata(L_DATA_REQ, 0, 0x1105, b"\x00\x00"))
        for r in self.replies:
            sim.build_reply(r, dummy, None)

    def matches(self, req):
        return (self.times is None or self.hits < self.times) and request_matches(self.spec, req)

    def fire(self, sim, req):
        self.hits += 1
        for r in self.replies:
            sim.send_reply(r, req, None)


class Device:
    """A scripted remote KNX RF device answering from its tables."""

    def __init__(self, cmd):
        self.ia = knx_addr(cmd["ia"], "ia")
        self.sn = parse_hex(cmd["sn"]) if cmd.get("sn") is not None else None
        if self.sn is not None and len(self.sn) != 6:
            raise CommandError("sn needs 6 octets")
        self.name = cmd.get("name", "")
        self.props = {}
        for key, value in (cmd.get("properties") or {}).items():
            oi, pid = (int(p, 0) for p in key.split("/"))
            self.props[(oi, pid)] = parse_hex(value)
        self.memory = {}
        for addr, value in (cmd.get("memory") or {}).items():
            base = int(addr, 0)
            for i, b in enumerate(parse_hex(value)):
                self.memory[base + i] = b
        self.descriptors = {int(k, 0): parse_hex(v) for k, v in (cmd.get("descriptors") or {}).items()}
        if cmd.get("mask") is not None:
            self.descriptors[0] = parse_hex(cmd["mask"])
        self.group_values = {}
        for ga, value in (cmd.get("group_values") or {}).items():
            self.group_values[knx_addr(ga, "group address")] = value if isinstance(value, int) else parse_hex(value)
        self.unidirectional = bool(cmd.get("unidirectional", False))
        rf = dict(cmd.get("rf") or {})
        rf.setdefault("unidirectional", self.unidirectional)
        rf.setdefault("signal", 3)
        self.rf = rf
        self.behaviour = {k: cmd.get(k) for k in ("delay", "duplicate", "from", "silent")}

    def describe(self):
        return {"ia": self.ia, "sn": hexs(self.sn) if self.sn else None, "name": self.name}

    def addressed(self, req):
        """True when the request is for this device: by individual address or serial number."""
        if req.group:
            return False
        if req.dst == self.ia:
            return True
        rf = req.rf_info()
        return self.sn is not None and rf is not None and req.system_broadcast and bytes(rf[1]) == self.sn

    def answer(self, sim, req):
        """The (apci, data, dst, group) answers for a request, or []."""
        apci = req.apci
        if apci is None or self.unidirectional or self.behaviour.get("silent"):
            return []
        data = bytes(req.tpdu[2:])
        if apci == A_INDIVIDUALADDRESS_SN_READ:
            if self.sn is not None and data[:6] == self.sn:
                return [(A_INDIVIDUALADDRESS_SN_RESPONSE, self.sn + bytes(4), 0, True)]
            return []
        if req.group:
            if req.dst not in self.group_values:
                return []
            if apci == A_GROUPVALUE_READ:
                value = self.group_values[req.dst]
                if isinstance(value, int):
                    return [(A_GROUPVALUE_RESPONSE | (value & 0x3F), b"", req.dst, True)]
                return [(A_GROUPVALUE_RESPONSE, value, req.dst, True)]
            if apci & 0x3C0 == 0x080:           # A_GroupValue_Write: keep the value
                self.group_values[req.dst] = data if data else (apci & 0x3F)
            return []
        if not self.addressed(req):
            return []
        reply_to = req.src or sim.own_address()   # the transceiver fills in a source of 0
        if apci == A_PROPERTYVALUE_READ and len(data) >= 4:
            oi, pid = data[0], data[1]
            noe, si = data[2] >> 4, ((data[2] & 0x0F) << 8) | data[3]
            value = self.props.get((oi, pid))
            if value is None:
                return [(A_PROPERTYVALUE_RESPONSE, bytes([oi, pid, si >> 8, si & 0xFF]), reply_to, False)]
            if si == 0:
                return [(A_PROPERTYVALUE_RESPONSE, bytes([oi, pid, 0x10, 0x00, 0x00, 0x01]), reply_to, False)]
            return [(A_PROPERTYVALUE_RESPONSE, bytes([oi, pid, data[2], data[3]]) + value, reply_to, False)]
        if apci == A_PROPERTYVALUE_WRITE and len(data) >= 4:
            oi, pid = data[0], data[1]
            self.props[(oi, pid)] = data[4:]
            return [(A_PROPERTYVALUE_RESPONSE, data, reply_to, False)]
        if apci & 0x3F0 == A_MEMORY_READ and len(data) >= 2:
            count = apci & 0x0F
            addr = (data[0] << 8) | data[1]
            mem = bytes(self.memory.get(addr + i, 0) for i in range(count))
            return [(A_MEMORY_RESPONSE | count, data[:2] + mem, reply_to, False)]
        if apci & 0x3F0 == A_MEMORY_WRITE and len(data) >= 2:
            addr = (data[0] << 8) | data[1]
            for i, b in enumerate(data[2:]):
                self.memory[addr + i] = b
            return []
        if apci & 0x3C0 == A_DEVICEDESCRIPTOR_READ:
            dtype = apci & 0x3F
            if dtype in self.descriptors:
                return [(A_DEVICEDESCRIPTOR_RESPONSE | dtype, self.descriptors[dtype], reply_to, False)]
            return [(A_DEVICEDESCRIPTOR_RESPONSE | 0x3F, b"", reply_to, False)]
        return []


# --- the simulator -------------------------------------------------------------
class Property:
    def __init__(self, value, elem_size=None, writable=True):
        self.value = bytes(value)
        self.elem_size = elem_size or max(1, len(self.value))
        self.writable = writable
        # fault modes: {"read"/"write": {"mode": "negative"|"silent"|"ignore", "error": n, "count": n|None}}
        self.faults = {}

    def count(self):
        return len(self.value) // self.elem_size

    def describe(self):
        return {"value": hexs(self.value), "elem_size": self.elem_size, "writable": self.writable,
                "faults": self.faults}


def default_properties():
    props = {}
    props[(IOT_DEVICE, 1, PID_SERIAL_NUMBER)] = Property(bytes.fromhex("00FA01020304"))
    props[(IOT_DEVICE, 1, PID_SUBNET_ADDR)] = Property(bytes([0x11]))
    props[(IOT_DEVICE, 1, PID_DEVICE_ADDR)] = Property(bytes([0xFE]))
    props[(IOT_DEVICE, 1, PID_RF_DOMAIN_ADDRESS)] = Property(bytes.fromhex("0000DEAD0001"))
    props[(IOT_DEVICE, 1, PID_DEVICE_DESCRIPTOR)] = Property(bytes([0x20, 0x10]), writable=False)
    props[(IOT_CEMI_SERVER, 1, PID_MEDIUM_TYPE)] = Property(bytes([0x00, 0x10]), writable=False)
    props[(IOT_CEMI_SERVER, 1, PID_COMM_MODE)] = Property(bytes([0x00]))
    return props


class Simulator:
    def __init__(self, out=sys.stdout):
        self.out = out
        self.out_lock = threading.Lock()
        self.t0 = time.monotonic()
        self.wall0 = time.time()

        self.lock = threading.RLock()          # state shared by the threads
        self.changed = threading.Condition(self.lock)
        self.records = []
        self.rec_base = 0                      # seq of records[0]; the oldest go first
        self.record_limit = 200000
        self.errors = []                       # protocol violations seen from the host
        self.props = default_properties()

        # FT1.2 state
        self.expect_host_fcb = None            # None until the first reset
        self.last_host = None                  # (control, cemi) of the last accepted host frame
        self.sim_fcb = True                    # next own frame F3 when set
        self.ack_timeout = 0.3
        self.tries = 4
        self.withhold = []                     # [{"count": n, "process": bool}]
        self.pending_ack = threading.Event()

        # L_Data.con behaviour: rules tried in order, then the default
        self.con_rules = []
        self.con_default = {"mode": "positive", "delay": 0.0}

        # remote devices and reply rules
        self.devices = []
        self.rules = []
        self.rf_discovery = sim_rfdiscovery.RfDiscovery(self, parse_hex, knx_addr, hexs)
        self.prog_mode = sim_progmode.ProgModeDevices(self, parse_hex, knx_addr, hexs)
        self.update_devices = sim_update.UpdateDevices(self, parse_hex, knx_addr, hexs)
        self.pace = sim_pace.LinePace()

        # outgoing frames to the host, in order; sent by the sender thread
        self.txq = collections.deque()
        self.tx_busy = False
        self.tx_cond = threading.Condition(self.lock)
        self.stream = sim_burst.Stream(self)   # numbered frames, sent when nothing else waits

        # timers for delayed actions
        self.timers = []
        self.timer_seq = 0
        self.timer_cond = threading.Condition(self.lock)

        self.write_lock = threading.Lock()
        self.closed = False
        self.stopping = False
        self.pcap_path = None

        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.slave_path = os.ttyname(self.slave)
        self.wake_r, self.wake_w = os.pipe()

        self.threads = [threading.Thread(target=self._reader, name="reader", daemon=True),
                        threading.Thread(target=self._sender, name="sender", daemon=True),
                        threading.Thread(target=self._timer_loop, name="timers", daemon=True)]
        for t in self.threads:
            t.start()

    # --- output -----------------------------------------------------------
    def emit(self, obj):
        line = json.dumps(obj, separators=(",", ":"))
        with self.out_lock:
            self.out.write(line + "\n")
            self.out.flush()

    def now(self):
        return time.monotonic() - self.t0

    def record(self, direction, kind, data, **extra):
        with self.lock:
            rec = {"seq": self.rec_base + len(self.records), "t": round(self.now(), 6), "dir": direction,
                   "kind": kind, "bytes": bytes(data)}
            rec.update(extra)
            self.records.append(rec)
            if len(self.records) > self.record_limit:
                drop = max(1, self.record_limit // 2)
                del self.records[:drop]
                self.rec_base += drop
            self.changed.notify_all()
            return rec

    def next_seq(self):
        return self.rec_base + len(self.records)

    def note_error(self, text):
        with self.lock:
            self.errors.append({"t": round(self.now(), 6), "error": text})

    # --- writing to the line -------------------------------------------------
    def write_raw(self, data, chunks=None, gap=0.0):
        """Writes bytes to the master; chunks splits them across writes."""
        data = bytes(data)
        pieces = [data]
        if chunks:
            pieces, pos = [], 0
            for n in chunks:
                pieces.append(data[pos:pos + n])
                pos += n
            if pos < len(data):
                pieces.append(data[pos:])
        with self.write_lock:
            for i, piece in enumerate(pieces):
                if i and gap:
                    time.sleep(gap)
                self.pace.sim_unit(len(piece))
                self._write_all(piece)

    def _write_all(self, data):
        view = memoryview(data)
        deadline = time.monotonic() + 2.0
        while view:
            if self.closed:
                raise OSError("line closed")
            try:
                n = os.write(self.master, view)
                view = view[n:]
                deadline = time.monotonic() + 2.0   # the host is reading: wait on
            except BlockingIOError:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise OSError("host does not read the line")
                select.select([], [self.master], [], min(left, 0.1))

    def send_ack(self):
        try:
            self.record("sim", "ack", bytes([ACK]))
            self.write_raw(bytes([ACK]))
        except OSError as e:
            self.note_error("cannot write ack: %s" % e)

    # --- reader: the host's side of the line ----------------------------------
    def _reader(self):
        buf = bytearray()
        while not self.stopping:
            closed = self.closed
            if closed:
                buf.clear()            # the line is gone; wait for a reopen
            fds = [self.wake_r] if closed else [self.master, self.wake_r]
            try:
                r, _, _ = select.select(fds, [], [], 1.0)
            except (OSError, ValueError):
                time.sleep(0.01)       # the line was closed under the select
                continue
            if self.wake_r in r:
                try:
                    os.read(self.wake_r, 64)
                except OSError:
                    pass
            if closed or self.closed or self.master not in r:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except BlockingIOError:
                continue
            except OSError:
                # EIO: nobody holds the slave; the host has not opened it yet
                # or closed it. Keep waiting, without spinning.
                time.sleep(0.01)
                continue
            if not chunk:
                time.sleep(0.01)
                continue
            buf.extend(chunk)
            try:
                self._parse(buf)
            except Exception as e:  # never lose the reader to one bad frame
                self.note_error("reader: %s" % e)
                buf.clear()

    def _parse(self, buf):
        while buf:
            b = buf[0]
            if b == ACK:
                del buf[0]
                self.pace.host_unit(1)
                self.record("host", "ack", bytes([ACK]))
                self.pending_ack.set()
                continue
            if b == START_FIXED:
                if len(buf) < 4:
                    return
                frame = bytes(buf[:4])
                if frame[3] != END or frame[2] != frame[1]:
                    self.record("host", "garbage", frame[:1])
                    self.note_error("bad fixed frame %s" % hexs(frame))
                    del buf[0]
                    continue
                del buf[:4]
                self.pace.host_unit(4)
                self.record("host", "fixed", frame, ctrl=frame[1])
                self._on_fixed(frame[1])
                continue
            if b == START_VAR:
                if len(buf) < 4:
                    return
                length = buf[1]
                if buf[2] != length or buf[3] != START_VAR or length < 1:
                    self.record("host", "garbage", bytes(buf[:1]))
                    self.note_error("bad frame header %s" % hexs(buf[:4]))
                    del buf[0]
                    continue
                total = 4 + length + 2
                if len(buf) < total:
                    return
                frame = bytes(buf[:total])
                control = frame[4]
                cemi = frame[5:4 + length]
                if frame[-1] != END:
                    # not a frame after all: resynchronise at the next start character
                    self.record("host", "garbage", frame[:1])
                    self.note_error("no end character in %s" % hexs(frame))
                    del buf[0]
                    continue
                if frame[-2] != checksum(control, cemi):
                    # a complete frame with a wrong checksum: dropped whole, not acknowledged
                    self.record("host", "bad", frame, ctrl=control)
                    self.note_error("bad checksum in %s" % hexs(frame))
                    del buf[:total]
                    continue
                del buf[:total]
                self.pace.host_unit(total)
                self._on_data(control, cemi, frame)
                continue
            # anything else: skip up to the next start character
            n = 1
            while n < len(buf) and buf[n] not in (ACK, START_FIXED, START_VAR):
                n += 1
            self.record("host", "garbage", bytes(buf[:n]))
            self.note_error("garbage %s" % hexs(buf[:n]))
            del buf[:n]

    def _on_fixed(self, control):
        # The reset takes effect before its acknowledgement: a host that has
        # seen the E5 may have the next frame injected at once, and that frame
        # must already carry the first frame-count bit.
        if control == CTRL_HOST_RESET:
            with self.lock:
                self.expect_host_fcb = True
                self.last_host = None
                self.sim_fcb = True
        self.send_ack()

    def _take_withhold(self):
        with self.lock:
            if not self.withhold:
                return None
            w = self.withhold[0]
            if w["count"] is not None:
                w["count"] -= 1
                if w["count"] <= 0:
                    self.withhold.pop(0)
            return w

    def _on_data(self, control, cemi, frame):
        withheld = self._take_withhold()
        with self.lock:
            repeat = self.last_host is not None and self.last_host == (control, cemi)
            if control & ~FCB & 0xFF != 0x53:
                self.note_error("unexpected control field %02X" % control)
            fcb = bool(control & FCB)
            if not repeat and self.expect_host_fcb is not None and fcb != self.expect_host_fcb:
                self.note_error("unexpected frame-count bit in control field %02X" % control)
            if self.expect_host_fcb is None:
                self.note_error("data frame before reset")
        rec = self.record("host", "data", frame, ctrl=control, cemi=cemi, repeat=repeat,
                          acked=withheld is None)
        if withheld is not None:
            if not withheld["process"]:
                return
        else:
            self.send_ack()
        if repeat:
            return
        with self.lock:
            self.last_host = (control, cemi)
            self.expect_host_fcb = not fcb
        try:
            self._dispatch(cemi, rec)
        except Exception as e:  # a frame we cannot handle must not stop the reader
            self.note_error("cannot handle %s: %s" % (hexs(cemi), e))

    # --- sender: our own frames to the host -----------------------------------
    def queue_frame(self, cemi, **opts):
        """Queues a cEMI frame for the host; opts: split, gap, garbage, bad_checksum, no_ack_wait."""
        with self.lock:
            self.txq.append((bytes(cemi), opts))
            self.tx_cond.notify_all()

    def queue_many(self, items):
        with self.lock:
            self.txq.extend(items)
            self.tx_cond.notify_all()

    def _sender(self):
        while True:
            with self.lock:
                streamed = None
                while not self.txq and not self.stopping:
                    streamed = self.stream.take()
                    if streamed:
                        break
                    self.tx_busy = False
                    self.tx_cond.notify_all()
                    self.tx_cond.wait(self.stream.wait_time())
                if self.stopping:
                    return
                cemi, opts = streamed or self.txq.popleft()
                batch = None
                if opts.get("burst"):
                    batch = [(cemi, opts)]
                    while self.txq and self.txq[0][1].get("burst") and len(batch) < 1024:
                        batch.append(self.txq.popleft())
                self.tx_busy = True
            try:
                if batch:
                    self._transmit_burst(batch)
                else:
                    self._transmit(cemi, opts)
            except OSError as e:
                self.note_error("cannot send %s: %s" % (hexs(cemi), e))
            except Exception as e:
                self.note_error("sender: %s" % e)

    def _transmit(self, cemi, opts):
        with self.lock:
            control = CTRL_SIM_FIRST if self.sim_fcb else CTRL_SIM_NEXT
            self.sim_fcb = not self.sim_fcb
        frame = bytearray(ft12_frame(control, cemi))
        if opts.get("bad_checksum"):
            frame[-2] = (frame[-2] + 1) & 0xFF
        prefix = parse_hex(opts["garbage"]) if opts.get("garbage") else b""
        if prefix:
            self.record("sim", "garbage", prefix)
            self.write_raw(prefix)
        wait_ack = not opts.get("bad_checksum") and not opts.get("no_ack_wait")
        tries = self.tries if wait_ack else 1
        for attempt in range(tries):
            self.stream.note_try(attempt)
            self.pending_ack.clear()
            # recorded first, so a client that has seen the bytes finds the record
            self.record("sim", "data" if not opts.get("bad_checksum") else "bad", frame,
                        ctrl=control, cemi=cemi, attempt=attempt + 1)
            self.write_raw(frame, opts.get("split"), opts.get("gap", 0.0))
            if not wait_ack:
                return
            if self.pending_ack.wait(self.ack_timeout):
                return
            if self.closed:
                return
        self.stream.note_given_up(opts)
        self.note_error("no acknowledgement for %s" % hexs(cemi))

    def _transmit_burst(self, items):
        """Frames back to back, without waiting for each E5 (the host's E5s are still recorded).

        Written in small groups so the reader can answer the host in between."""
        frames = []
        with self.lock:
            for cemi, _ in items:
                control = CTRL_SIM_FIRST if self.sim_fcb else CTRL_SIM_NEXT
                self.sim_fcb = not self.sim_fcb
                frames.append((control, cemi, ft12_frame(control, cemi)))
        for i in range(0, len(frames), 64):
            group = frames[i:i + 64]
            for control, cemi, frame in group:
                self.record("sim", "data", frame, ctrl=control, cemi=cemi, attempt=1)
            self.write_raw(b"".join(f for _, _, f in group))

    def flush(self, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while self.txq or self.tx_busy:
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.tx_cond.wait(left)
        return True

    # --- timers -------------------------------------------------------------
    def after(self, delay, fn):
        if delay <= 0:
            fn()
            return
        with self.lock:
            self.timer_seq += 1
            heapq.heappush(self.timers, (time.monotonic() + delay, self.timer_seq, fn))
            self.timer_cond.notify_all()

    def _timer_loop(self):
        while True:
            with self.lock:
                while not self.stopping:
                    if self.timers and self.timers[0][0] <= time.monotonic():
                        break
                    wait = (self.timers[0][0] - time.monotonic()) if self.timers else None
                    self.timer_cond.wait(wait)
                if self.stopping:
                    return
                _, _, fn = heapq.heappop(self.timers)
            try:
                fn()
            except Exception as e:
                self.note_error("timer: %s" % e)

    # --- cEMI dispatch ----------------------------------------------------------
    def _dispatch(self, cemi, rec):
        code = cemi[0]
        if code in (M_PROPREAD_REQ, M_PROPWRITE_REQ):
            self._on_prop(cemi)
        elif code == M_RESET_REQ:
            self.queue_frame(bytes([M_RESET_IND]))
        elif code == L_DATA_REQ:
            self._on_ldata_req(cemi)
        else:
            self.note_error("unhandled message code %02X" % code)

    def _on_prop(self, cemi):
        code = cemi[0]
        if len(cemi) < 7:
            self.note_error("short property request %s" % hexs(cemi))
            return
        iot = (cemi[1] << 8) | cemi[2]
        inst, pid = cemi[3], cemi[4]
        noe = cemi[5] >> 4
        si = ((cemi[5] & 0x0F) << 8) | cemi[6]
        data = cemi[7:]
        con = M_PROPREAD_CON if code == M_PROPREAD_REQ else M_PROPWRITE_CON
        head = bytes([con]) + cemi[1:5]

        def negative(err):
            self.queue_frame(head + bytes([(si >> 8) & 0x0F, si & 0xFF, err & 0xFF]))

        with self.lock:
            prop = self.props.get((iot, inst, pid))
            op = "read" if code == M_PROPREAD_REQ else "write"
            fault = None
            if prop is not None and op in prop.faults:
                fault = prop.faults[op]
                if fault.get("count") is not None:
                    fault["count"] -= 1
                    if fault["count"] <= 0:
                        del prop.faults[op]
            delay = fault.get("delay", 0.0) if fault else 0.0
            if fault and fault["mode"] == "silent":
                return
            if fault and fault["mode"] == "negative":
                reply = ("neg", fault.get("error", 0))
            elif prop is None:
                reply = ("neg", ERR_VOID_DP)
            elif code == M_PROPREAD_REQ:
                if si == 0:
                    reply = ("ok", head + cemi[5:7] + struct.pack(">H", prop.count()))
                elif noe == 0 or si + noe - 1 > prop.count():
                    reply = ("neg", ERR_INDEX_RANGE)
                else:
                    es = prop.elem_size
                    reply = ("ok", head + cemi[5:7] + prop.value[(si - 1) * es:(si - 1 + noe) * es])
            else:
                es = prop.elem_size
                if not prop.writable:
                    reply = ("neg", ERR_READ_ONLY)
                elif noe == 0 or si == 0 or si + noe - 1 > prop.count():
                    reply = ("neg", ERR_INDEX_RANGE)
                elif len(data) != noe * es:
                    reply = ("neg", ERR_TYPE_CONFLICT)
                else:
                    if not (fault and fault["mode"] == "ignore"):
                        v = bytearray(prop.value)
                        v[(si - 1) * es:(si - 1 + noe) * es] = data
                        prop.value = bytes(v)
                    reply = ("ok", head + cemi[5:7])
        if reply[0] == "neg":
            self.after(delay, lambda: negative(reply[1]))
        else:
            self.after(delay, lambda: self.queue_frame(reply[1]))

    def _on_ldata_req(self, cemi):
        rule = None
        with self.lock:
            for r in self.con_rules:
                if pattern_matches(r.get("pattern"), cemi):
                    rule = r
                    if r.get("count") is not None:
                        r["count"] -= 1
                        if r["count"] <= 0:
                            self.con_rules.remove(r)
                    break
            if rule is None:
                rule = self.con_default
            mode, delay = rule["mode"], rule.get("delay", 0.0)
        if mode == "none":
            pass
        else:
            con = bytearray(cemi)
            con[0] = L_DATA_CON
            ofs = 2 + con[1]
            if ofs < len(con):
                if mode == "negative":
                    con[ofs] |= 0x01
                else:
                    con[ofs] &= 0xFE
            self.after(delay if mode == "delayed" else 0.0, lambda: self.queue_frame(bytes(con)))
        if mode != "negative":
            self._radio(cemi)

    # --- radio side: scripted devices and rules ----------------------------------
    def own_address(self):
        with self.lock:
            sub = self.props.get((IOT_DEVICE, 1, PID_SUBNET_ADDR))
            dev = self.props.get((IOT_DEVICE, 1, PID_DEVICE_ADDR))
            return ((sub.value[0] if sub else 0) << 8) | (dev.value[0] if dev else 0)

    def domain_address(self):
        with self.lock:
            p = self.props.get((IOT_DEVICE, 1, PID_RF_DOMAIN_ADDRESS)) or \
                self.props.get((IOT_DEVICE, 1, PID_DOMAIN_ADDRESS))
            v = p.value if p else b""
            return v if len(v) == 6 else bytes(6)

    def _radio(self, cemi):
        """The request went out on the radio: rules first, else the devices answer."""
        try:
            req = LData(cemi)
        except ValueError as e:
            self.note_error("bad L_Data.req %s: %s" % (hexs(cemi), e))
            return
        with self.lock:
            rules = [r for r in self.rules if r.matches(req)]
            devices = list(self.devices)
        for r in rules:
            r.fire(self, req)
        if rules or (self.rf_discovery.on_radio(req) | self.prog_mode.on_radio(req)
                     | self.update_devices.on_radio(req)):
            return
        for d in devices:
            with self.lock:  # the tables change here and are read by device_state
                answers = d.answer(self, req)
            for apci, data, dst, group in answers:
                reply = {"apci": apci, "data": hexs(data), "dst": dst, "group": group,
                         "system_broadcast": req.system_broadcast}
                self.send_reply(reply, req, d)

    def build_reply(self, reply, req, device):
        """The L_Data.ind of one answer; defaults come from the request and the device."""
        fields = dict(reply)
        if "cemi" in fields:
            return parse_hex(fields["cemi"])
        echo = fields.pop("echo", None)
        if echo is not None and echo is not False:
            # the answer repeats the request's data (after the APCI), all or the first n octets
            asked = bytes(req.tpdu[2:])
            prefix = asked if echo is True else asked[:as_int(echo, "echo")]
            fields["data"] = hexs(prefix + parse_hex(fields.get("data", "")))
        b = device.behaviour if device else {}
        if "src" not in fields:
            if b.get("from") is not None:
                fields["src"] = b["from"]
            elif device is not None:
                fields["src"] = device.ia
            else:
                fields["src"] = req.dst if not req.group else 0
        if "dst" not in fields:
            fields["dst"] = req.src if req.src else self.own_address()
        if "rf" not in fields:
            fields["rf"] = dict(device.rf) if device else True
        if fields.get("system_broadcast") and "sn" not in fields and device is not None and device.sn:
            fields["sn"] = hexs(device.sn)
        return self.build_from(fields)

    def send_reply(self, reply, req, device):
        frame = self.build_reply(reply, req, device)
        b = device.behaviour if device else {}
        delay = float(reply.get("delay", b.get("delay") or 0.0))
        copies = int(reply.get("count", b.get("duplicate") or 1))
        self.after(delay, lambda: self.queue_many([(frame, {})] * copies))

    # --- commands ---------------------------------------------------------------
    def handle(self, line):
        cid = None
        try:
            try:
                cmd = json.loads(line)
            except ValueError as e:
                raise CommandError("malformed command: %s" % e)
            if not isinstance(cmd, dict):
                raise CommandError("malformed command: expected a JSON object")
            cid = cmd.get("id")
            name = cmd.get("cmd")
            if not isinstance(name, str):
                raise CommandError("malformed command: missing \"cmd\"")
            fn = getattr(self, "cmd_" + name, None) or self.rf_discovery.command(name) \
                or self.prog_mode.command(name) or self.update_devices.command(name) or self.pace.command(name)
            if fn is None:
                raise CommandError("unknown command: %s" % name)
            result = fn(cmd) or {}
            reply = {"ok": True}
            reply.update(result)
        except (CommandError, ValueError, KeyError, TypeError, OSError) as e:
            text = str(e) if not isinstance(e, KeyError) else "missing field %s" % e
            reply = {"ok": False, "error": text}
        except Exception as e:  # a field of the wrong shape: refuse the command, keep running
            reply = {"ok": False, "error": "bad command: %s: %s" % (type(e).__name__, e)}
        if cid is not None:
            reply["id"] = cid
        self.emit(reply)

    @staticmethod
    def _rec_json(rec):
        out = dict(rec)
        out["bytes"] = hexs(rec["bytes"])
        if "cemi" in rec:
            out["cemi"] = hexs(rec["cemi"])
        return out

    def _selector(self, cmd):
        direction = cmd.get("dir")
        kind = cmd.get("kind")
        pattern = compile_pattern(cmd.get("match"))
        repeats = cmd.get("repeats", True)

        def wanted(rec):
            if direction and rec["dir"] != direction:
                return False
            if kind and rec["kind"] != kind:
                return False
            if pattern is not None and not pattern_matches(pattern, rec.get("cemi", b"")):
                return False
            return repeats or not rec.get("repeat")
        return wanted

    def _select(self, cmd, since):
        wanted = self._selector(cmd)
        return [rec for rec in self.records[max(0, since - self.rec_base):] if wanted(rec)]

    def cmd_ping(self, cmd):
        return {"slave": self.slave_path}

    def cmd_mark(self, cmd):
        with self.lock:
            return {"seq": self.next_seq()}

    def cmd_frames(self, cmd):
        with self.lock:
            recs = self._select(cmd, int(cmd.get("since", 0)))
            return {"frames": [self._rec_json(r) for r in recs], "next": self.next_seq()}

    def cmd_wait(self, cmd):
        """Waits until "count" matching records exist after "since"."""
        count = int(cmd.get("count", 1))
        timeout = float(cmd.get("timeout", 2.0))
        pos = int(cmd.get("since", 0))
        wanted = self._selector(cmd)
        found = []
        deadline = time.monotonic() + max(0.0, min(timeout, 600.0))
        with self.lock:
            while True:
                # scan only what was recorded since the last look
                pos = max(pos, self.rec_base)
                while pos < self.next_seq() and len(found) < count:
                    rec = self.records[pos - self.rec_base]
                    if wanted(rec):
                        found.append(rec)
                    pos += 1
                if len(found) >= count:
                    return {"frames": [self._rec_json(r) for r in found], "next": self.next_seq()}
                left = deadline - time.monotonic()
                if left <= 0:
                    raise CommandError("timeout: %d of %d frames" % (len(found), count))
                self.changed.wait(left)

    def cmd_clear(self, cmd):
        with self.lock:
            self.rec_base += len(self.records)
            self.records = []
            self.errors = []
        return {}

    def cmd_errors(self, cmd):
        with self.lock:
            return {"errors": list(self.errors)}

    def cmd_termios(self, cmd):
        if self.closed:
            raise CommandError("line closed")
        iflag, oflag, cflag, lflag, ispeed, ospeed, cc = termios.tcgetattr(self.slave)
        speeds = {getattr(termios, n): int(n[1:]) for n in dir(termios)
                  if n.startswith("B") and n[1:].isdigit()}
        sizes = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}
        return {"ispeed": speeds.get(ispeed, ispeed), "ospeed": speeds.get(ospeed, ospeed),
                "data_bits": sizes.get(cflag & termios.CSIZE),
                "parity": ("odd" if cflag & termios.PARODD else "even") if cflag & termios.PARENB else "none",
                "stop_bits": 2 if cflag & termios.CSTOPB else 1,
                "raw": not (lflag & (termios.ICANON | termios.ECHO | termios.ISIG)),
                "iflag": iflag, "oflag": oflag, "cflag": cflag, "lflag": lflag}

    def _prop_key(self, cmd):
        return (as_int(cmd.get("iot", 0), "iot"), as_int(cmd.get("inst", 1), "inst"),
                as_int(cmd["pid"], "pid"))

    def cmd_set_prop(self, cmd):
        key = self._prop_key(cmd)
        value = parse_hex(cmd["value"])
        with self.lock:
            old = self.props.get(key)
            size = cmd.get("elem_size")
            if size is None and old is not None and value and len(value) % old.elem_size == 0:
                size = old.elem_size
            prop = Property(value, size, cmd.get("writable", old.writable if old else True))
            if old:
                prop.faults = old.faults
            self.props[key] = prop
        return {}

    def cmd_get_prop(self, cmd):
        key = self._prop_key(cmd)
        with self.lock:
            prop = self.props.get(key)
            if prop is None:
                raise CommandError("no such property")
            return prop.describe()

    def cmd_del_prop(self, cmd):
        with self.lock:
            self.props.pop(self._prop_key(cmd), None)
        return {}

    def cmd_fail_prop(self, cmd):
        """Makes reads or writes of one property fail: negative, silent or ignore."""
        key = self._prop_key(cmd)
        op = cmd.get("op", "read")
        mode = cmd.get("mode", "negative")
        if op not in ("read", "write"):
            raise CommandError("op must be read or write")
        if mode not in ("negative", "silent", "ignore", "delay", "off"):
            raise CommandError("mode must be negative, silent, ignore, delay or off")
        with self.lock:
            prop = self.props.get(key)
            if prop is None:
                prop = self.props[key] = Property(b"\0")
            if mode == "off":
                prop.faults.pop(op, None)
            else:
                prop.faults[op] = {"mode": mode, "error": as_int(cmd.get("error", 0), "error"),
                                   "count": cmd.get("count"), "delay": float(cmd.get("delay", 0.0))}
        return {}

    def cmd_ldata_con(self, cmd):
        """L_Data.con behaviour: positive, negative, none or delayed."""
        mode = cmd.get("mode", "positive")
        if mode not in ("positive", "negative", "none", "delayed"):
            raise CommandError("mode must be positive, negative, none or delayed")
        rule = {"mode": mode, "delay": float(cmd.get("delay", 0.5 if mode == "delayed" else 0.0))}
        with self.lock:
            if cmd.get("default"):
                self.con_default = rule
            else:
                rule["pattern"] = compile_pattern(cmd.get("match"))
                rule["count"] = int(cmd.get("count", 1)) if cmd.get("count", 1) is not None else None
                self.con_rules.append(rule)
        return {}

    def cmd_withhold_ack(self, cmd):
        """Leaves the next host frames unacknowledged ("count" null: all)."""
        count = cmd.get("count", 1)
        with self.lock:
            if count == 0:
                self.withhold = []
            else:
                self.withhold.append({"count": count, "process": bool(cmd.get("process", False))})
        return {}

    def _rf_args(self, cmd):
        rf = cmd.get("rf")
        if rf is None or rf is False:
            return {}
        if rf is True:
            rf = {}
        info = rf.get("info")
        if info is None:
            info = ((1 if rf.get("unidirectional") else 0) |
                    (2 if rf.get("battery_ok", True) else 0) |
                    ((int(rf.get("signal", 3)) & 3) << 2) |
                    ((int(rf.get("rf_signal", 0)) & 3) << 4))
        args = {"rf_info": as_int(info, "rf.info"), "lfn": as_int(rf.get("lfn", 0), "rf.lfn")}
        if rf.get("addr") is not None:
            args["rf_addr"] = parse_hex(rf["addr"])
        elif cmd.get("system_broadcast") and cmd.get("sn"):
            args["rf_addr"] = parse_hex(cmd["sn"])
        if args.get("rf_addr") is not None and len(args["rf_addr"]) != 6:
            raise CommandError("rf.addr needs 6 octets")
        return args

    def build_from(self, cmd):
        """The cEMI frame a command describes: "cemi" raw, or the fields."""
        if "cemi" in cmd:
            return parse_hex(cmd["cemi"])
        if "tpdu" in cmd:
            tpdu = parse_hex(cmd["tpdu"])
        else:
            tpdu = apdu_bytes(as_int(cmd["apci"], "apci"), parse_hex(cmd.get("data", "")))
        kw = {}
        for k in ("ctrl1", "ctrl2", "priority", "hops"):
            if k in cmd:
                kw[k] = as_int(cmd[k], k)
        if "addinfo" in cmd:
            kw["addinfo"] = parse_hex(cmd["addinfo"])
        rf = self._rf_args(cmd)
        rfblock = None
        if rf:
            six = rf.get("rf_addr", self.domain_address())
            rfblock = (rf["rf_info"], six, rf["lfn"])
        return build_ldata(as_int(cmd.get("code", L_DATA_IND), "code"),
                           knx_addr(cmd.get("src", 0), "src"),
                           knx_addr(cmd.get("dst", self.own_address()), "dst"), tpdu,
                           group=bool(cmd.get("group", False)),
                           system_broadcast=bool(cmd.get("system_broadcast", False)), rf=rfblock, **kw)

    def cmd_inject(self, cmd):
        """Sends a cEMI frame (default L_Data.ind) to the host, "count" times."""
        frame = self.build_from(cmd)
        count = int(cmd.get("count", 1))
        if count < 1 or count > 10000000:
            raise CommandError("count out of range")
        opts = {k: cmd[k] for k in ("split", "gap", "garbage", "bad_checksum", "no_ack_wait", "burst") if k in cmd}
        delay = float(cmd.get("delay", 0.0))
        items = [(frame, opts)] * count
        self.after(delay, lambda: self.queue_many(items))
        if cmd.get("wait"):
            if not self.flush(float(cmd.get("timeout", 10.0))):
                raise CommandError("timeout: frames not all sent")
        return {"cemi": hexs(frame)}

    def cmd_raw(self, cmd):
        """Writes raw bytes to the line (garbage, broken frames), optionally split."""
        data = parse_hex(cmd["bytes"])
        self.record("sim", "raw", data)
        self.write_raw(data, cmd.get("chunks"), float(cmd.get("gap", 0.0)))
        return {}

    def cmd_reset(self, cmd):
        """The transceiver's own reset: fixed frame 10 40 40 16 to the host."""
        frame = bytes([START_FIXED, CTRL_HOST_RESET, CTRL_HOST_RESET, END])
        with self.lock:
            self.sim_fcb = True
            self.expect_host_fcb = True
            self.last_host = None
        self.record("sim", "fixed", frame, ctrl=CTRL_HOST_RESET)
        self.write_raw(frame)
        return {}

    def cmd_flush(self, cmd):
        if not self.flush(float(cmd.get("timeout", 10.0))):
            raise CommandError("timeout: frames not all sent")
        return {}

    def cmd_cancel(self, cmd):
        with self.lock:
            n = len(self.txq)
            self.txq.clear()
            self.timers = []
        return {"dropped": n}

    def cmd_config(self, cmd):
        with self.lock:
            if "ack_timeout" in cmd:
                self.ack_timeout = float(cmd["ack_timeout"])
            if "tries" in cmd:
                self.tries = max(1, int(cmd["tries"]))
            if "record_limit" in cmd:
                self.record_limit = max(1, int(cmd["record_limit"]))
        return {}

    def cmd_close_line(self, cmd):
        """Closes the pty under the host: its reads fail, its writes go nowhere."""
        with self.lock:
            if self.closed:
                return {}
            self.closed = True
            self.txq.clear()
            self.tx_cond.notify_all()
        self.pending_ack.set()
        with self.write_lock:
            for fd in (self.master, self.slave):
                try:
                    os.close(fd)
                except OSError:
                    pass
        os.write(self.wake_w, b"x")
        self.record("sim", "closed", b"")
        return {}

    def cmd_reopen(self, cmd):
        """A fresh pty after close_line; answers the new slave path."""
        with self.write_lock:
            with self.lock:
                if not self.closed:
                    raise CommandError("line is open")
                self.master, self.slave = os.openpty()
                tty.setraw(self.slave)
                os.set_blocking(self.master, False)
                self.slave_path = os.ttyname(self.slave)
                self.expect_host_fcb = None
                self.last_host = None
                self.sim_fcb = True
                self.closed = False
        os.write(self.wake_w, b"x")
        return {"slave": self.slave_path}

    def cmd_pcap(self, cmd):
        """Writes every recorded cEMI frame (both directions) as a pcap file."""
        path = cmd["path"]
        with self.lock:
            recs = [r for r in self.records if r["kind"] == "data" and "cemi" in r]
        with open(path, "wb") as f:
            f.write(pcap_header())
            for r in recs:
                f.write(pcap_record(self.wall0 + r["t"], r["cemi"]))
        return {"frames": len(recs)}

    def cmd_device(self, cmd):
        """Adds (or replaces, by individual address) a scripted remote device."""
        dev = Device(cmd)
        with self.lock:
            self.devices = [d for d in self.devices if d.ia != dev.ia] + [dev]
        return {"device": dev.describe()}

    def cmd_devices(self, cmd):
        with self.lock:
            return {"devices": [d.describe() for d in self.devices]}

    def cmd_del_device(self, cmd):
        ia = knx_addr(cmd["ia"], "ia")
        with self.lock:
            self.devices = [d for d in self.devices if d.ia != ia]
        return {}

    def cmd_device_state(self, cmd):
        """A device's tables as they are now (writes from the library land here)."""
        ia = knx_addr(cmd["ia"], "ia")
        with self.lock:
            for d in self.devices:
                if d.ia == ia:
                    return {"properties": {"%d/%d" % k: hexs(v) for k, v in d.props.items()},
                            "memory": {"0x%04X" % a: "%02X" % b for a, b in sorted(d.memory.items())},
                            "group_values": {"%d" % ga: (v if isinstance(v, int) else hexs(v))
                                             for ga, v in d.group_values.items()},
                            **(d.extra_state() if hasattr(d, "extra_state") else {})}
        state = self.update_devices.state(ia)
        if state is not None:
            return state
        raise CommandError("no device %s" % cmd["ia"])

    def cmd_device_send(self, cmd):
        """A device sends on its own (a sensor's group write, a broadcast)."""
        ia = knx_addr(cmd["ia"], "ia")
        with self.lock:
            dev = next((d for d in self.devices if d.ia == ia), None)
        if dev is None:
            raise CommandError("no device %s" % cmd["ia"])
        fields = {k: v for k, v in cmd.items() if k not in ("cmd", "ia", "id")}
        fields.setdefault("src", dev.ia)
        fields.setdefault("rf", dict(dev.rf))
        if fields.get("system_broadcast") and dev.sn and "sn" not in fields:
            fields["sn"] = hexs(dev.sn)
        batch = sim_devicemonitor.rf_info_frames(fields)
        if batch is not None:
            return sim_devicemonitor.send_frames(self, batch)
        return self.cmd_inject(fields)

    def cmd_rule(self, cmd):
        """When a request matches, answer with these frames (see PROTOCOL.md)."""
        rule = Rule(self, cmd)
        with self.lock:
            self.rules.append(rule)
        return {}

    def cmd_clear_rules(self, cmd):
        with self.lock:
            self.rules = []
        return {}

    def cmd_quit(self, cmd):
        self.stopping = True
        return {}

    def shutdown(self):
        self.stopping = True
        with self.lock:
            self.tx_cond.notify_all()
            self.timer_cond.notify_all()
        try:
            os.write(self.wake_w, b"x")
        except OSError:
            pass


sim_burst.install(Simulator)

import sim_sleepmode  # noqa: E402  (sleeping, pinged and foreign devices)
sim_sleepmode.install(sys.modules[__name__])


def main():
    sim = Simulator()
    sim.emit({"slave": sim.slave_path, "pid": os.getpid()})
    try:
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            sim.handle(line)
            if sim.stopping:
                break
    except KeyboardInterrupt:
        pass
    sim.shutdown()
    # daemon threads may be blocked on the pty; leave without waiting for them
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
