"""Numbered frame streams for the simulated transceiver (see PROTOCOL.md, "Streams").

A stream is a run of L_Data.ind frames, each carrying its number in its last
four octets, that the transceiver sends as its radio receives them: one at a
time, each waiting for the host's E5 and sent again without one (the
simulator's ack_timeout and tries), back to back or at a set rate. Frames the
transceiver produces itself (confirmations, answers, injected frames) go
ahead of the stream's next frame, as a transceiver hands its confirmations
to the host as they come rather than behind every radio frame it holds.

The simulator also counts every repetition of its own frames and every frame
given up after all tries, so a test can tell flow control (repeats) from loss
(frames given up).
"""

import time

NUMBER_OCTETS = 4
DEFAULT_FRAME = {"src": "1.1.5", "dst": "1/1/1", "group": True, "apci": 0x080, "data": ""}


class Stream:
    def __init__(self, sim):
        self.sim = sim
        self.template = None       # cEMI bytes with room for the number at the end
        self.first = 0
        self.total = 0
        self.next = 0              # index of the next frame to hand out
        self.rate = 0.0
        self.started = 0.0
        self.repeats = 0           # repetitions of any own frame (attempt 2 and later)
        self.given_up = 0          # own frames never acknowledged
        self.given_up_stream = 0   # of them, stream frames

    # --- called by the simulator's sender thread, with the simulator's lock held ---
    def take(self):
        """The next stream frame when one is due, else None."""
        if self.template is None or self.next >= self.total:
            return None
        if self.rate > 0 and time.monotonic() < self.started + self.next / self.rate:
            return None
        number = self.first + self.next
        self.next += 1
        cemi = self.template[:-NUMBER_OCTETS] + number.to_bytes(NUMBER_OCTETS, "big")
        return cemi, {"stream": True}

    def wait_time(self):
        """How long the sender may sleep before the next stream frame is due (None: until woken)."""
        if self.template is None or self.next >= self.total:
            return None
        if self.rate <= 0:
            return 0.0
        return max(0.0, self.started + self.next / self.rate - time.monotonic())

    # --- called by the sender thread for every own frame ---
    def note_try(self, attempt):
        if attempt > 0:
            with self.sim.lock:
                self.repeats += 1

    def note_given_up(self, opts):
        with self.sim.lock:
            self.given_up += 1
            if opts.get("stream"):
                self.given_up_stream += 1

    # --- commands ---
    def start(self, cmd):
        fields = dict(DEFAULT_FRAME)
        fields.update({k: v for k, v in cmd.items() if k not in ("cmd", "id", "count", "rate", "first")})
        fields["data"] = fields.get("data", "") + " 00" * NUMBER_OCTETS
        frame = self.sim.build_from(fields)
        count = int(cmd.get("count", 1))
        if count < 1 or count > 10000000:
            raise ValueError("count out of range")
        with self.sim.lock:
            self.template = bytes(frame)
            self.first = int(cmd.get("first", 0))
            self.total = count
            self.next = 0
            self.rate = float(cmd.get("rate", 0.0))
            self.started = time.monotonic()
            self.given_up_stream = 0
            self.sim.tx_cond.notify_all()
        return {"cemi": " ".join("%02X" % b for b in frame)}

    def stats(self):
        with self.sim.lock:
            return {"sent": self.next, "left": self.total - self.next, "repeats": self.repeats,
                    "given_up": self.given_up, "given_up_stream": self.given_up_stream}

    def stop(self):
        with self.sim.lock:
            left = self.total - self.next
            self.total = self.next
        return {"dropped": left}


def cmd_stream(sim, cmd):
    """Starts a numbered stream (replacing one that runs): count, rate (frames/s), first, frame fields."""
    return sim.stream.start(cmd)


def cmd_stream_stats(sim, cmd):
    return sim.stream.stats()


def cmd_stream_wait(sim, cmd):
    """Waits until every stream frame has been handed out and sent (acknowledged or given up)."""
    deadline = time.monotonic() + float(cmd.get("timeout", 30.0))
    with sim.lock:
        while sim.stream.next < sim.stream.total or sim.txq or sim.tx_busy:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ValueError("timeout: stream not sent")
            sim.tx_cond.wait(min(left, 0.1))
    return sim.stream.stats()


def cmd_stream_stop(sim, cmd):
    return sim.stream.stop()


def cmd_clock(sim, cmd):
    """The simulator's clock: record times are monotonic - t0 (CLOCK_MONOTONIC seconds)."""
    return {"monotonic": time.monotonic(), "t0": sim.t0}


def install(cls):
    """Adds the commands to the simulator class."""
    for name, fn in list(globals().items()):
        if name.startswith("cmd_"):
            setattr(cls, name, fn)
