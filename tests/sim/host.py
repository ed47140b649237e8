"""A minimal FT1.2 host for the simulator's own tests.

It starts the simulator as a subprocess, opens the slave side of its pty
like the library does, and speaks FT1.2 by hand with literal octets, so
these tests do not lean on the simulator's own encoders.
"""

import json
import os
import select
import subprocess
import sys
import termios
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.path.join(HERE, "knxrf_sim.py")
ACK_TIMEOUT = 5.0   # seconds the simulator waits for this host's E5


def h(text):
    return bytes.fromhex(text.replace(" ", ""))


def x(data):
    return " ".join("%02X" % b for b in data)


class Host:
    def __init__(self, open_slave=True):
        self.proc = subprocess.Popen([sys.executable, SIM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        first = json.loads(self.proc.stdout.readline())
        self.slave = first["slave"]
        self.fd = None
        self.buf = bytearray()
        self.fcb = True
        # On a loaded machine this host may acknowledge late, and a frame sent
        # again would show up as one more frame; tests of the repetition set a
        # short time-out themselves.
        self.cmd("config", ack_timeout=ACK_TIMEOUT)
        if open_slave:
            self.open()

    def open(self):
        self.fd = os.open(self.slave, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd)

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()

    # --- commands -------------------------------------------------------------
    def raw_cmd(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def cmd(self, name, **fields):
        fields["cmd"] = name
        reply = self.raw_cmd(json.dumps(fields))
        if not reply.get("ok"):
            raise AssertionError("command %s failed: %s" % (name, reply.get("error")))
        return reply

    # --- line -------------------------------------------------------------------
    def write(self, data):
        os.write(self.fd, data)

    def send(self, cemi, ctrl=None):
        """Sends a variable frame with the next host control field (73/53)."""
        cemi = h(cemi) if isinstance(cemi, str) else cemi
        if ctrl is None:
            ctrl = 0x73 if self.fcb else 0x53
            self.fcb = not self.fcb
        ln = len(cemi) + 1
        frame = bytes([0x68, ln, ln, 0x68, ctrl]) + cemi + bytes([(ctrl + sum(cemi)) & 0xFF, 0x16])
        self.write(frame)
        return frame

    def reset(self):
        self.write(h("10 40 40 16"))
        self.fcb = True

    def _fill(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if r:
            try:
                chunk = os.read(self.fd, 4096)
            except BlockingIOError:
                return
            self.buf.extend(chunk)

    def read_unit(self, timeout=2.0):
        """The next E5, fixed frame or variable frame from the simulator, or None."""
        deadline = time.monotonic() + timeout
        while True:
            if self.buf:
                b = self.buf[0]
                if b == 0xE5:
                    del self.buf[0]
                    return bytes([b])
                if b == 0x10 and len(self.buf) >= 4:
                    unit = bytes(self.buf[:4])
                    del self.buf[:4]
                    return unit
                if b == 0x68 and len(self.buf) >= 2 and len(self.buf) >= self.buf[1] + 6:
                    n = self.buf[1] + 6
                    unit = bytes(self.buf[:n])
                    del self.buf[:n]
                    return unit
                if b not in (0xE5, 0x10, 0x68):
                    n = 1
                    while n < len(self.buf) and self.buf[n] not in (0xE5, 0x10, 0x68):
                        n += 1
                    unit = bytes(self.buf[:n])
                    del self.buf[:n]
                    return unit
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self._fill(left)

    def read_frame(self, timeout=2.0, ack=True):
        """The next variable frame (skipping E5), acknowledged unless told not to."""
        while True:
            unit = self.read_unit(timeout)
            if unit is None or unit[0] == 0x68:
                if unit is not None and ack:
                    self.write(b"\xE5")
                return unit
