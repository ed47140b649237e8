"""Real pace of the serial line, switched on with the command "pace".

While on, every FT1.2 unit takes `bits` bit times per octet at `baud` in
its own direction (11 bits at 19200 baud: about 0.573 ms an octet): a unit
from the simulator reaches the host only when its last octet would have,
and the simulator acts on a host unit only when its last octet would have
arrived. Each direction is one line: units queue behind each other.

knxrf_sim.py calls sim_unit(n) before writing n octets and host_unit(n)
after taking a complete unit of n octets from the host.
"""

import threading
import time


class LinePace:
    def __init__(self):
        self.octet = 0.0           # seconds per octet; 0: off
        self.lock = threading.Lock()
        self.sim_free = 0.0        # the line to the host is busy until then
        self.host_free = 0.0       # the line from the host is busy until then
        self.octets = {"host": 0, "sim": 0}

    def command(self, name):
        return {"pace": self.cmd_pace}.get(name)

    def cmd_pace(self, cmd):
        """{"cmd":"pace","baud":19200,"bits":11}; "off": true switches it off.
        The answer counts the octets paced so far in each direction."""
        with self.lock:
            if cmd.get("off"):
                self.octet = 0.0
            elif "baud" in cmd or "bits" in cmd:
                baud = float(cmd.get("baud", 19200))
                bits = float(cmd.get("bits", 11))
                if baud <= 0 or bits <= 0:
                    raise ValueError("baud and bits must be positive")
                self.octet = bits / baud
                self.octets = {"host": 0, "sim": 0}
            return {"octet_s": self.octet, "octets": dict(self.octets)}

    def _wait(self, direction, n):
        with self.lock:
            if self.octet <= 0:
                return
            now = time.monotonic()
            free = self.sim_free if direction == "sim" else self.host_free
            done = max(now, free) + n * self.octet
            if direction == "sim":
                self.sim_free = done
            else:
                self.host_free = done
            self.octets[direction] += n
        left = done - time.monotonic()
        if left > 0:
            time.sleep(left)

    def sim_unit(self, n):
        self._wait("sim", n)

    def host_unit(self, n):
        self._wait("host", n)
