package com.mobek.dravolix.testbed;

import java.util.Map;

/** One frame the simulator recorded (see tests/sim/PROTOCOL.md). */
public final class SimFrame {
    /** Position in the record. */
    public final long seq;
    /** Seconds since the simulator started. */
    public final double t;
    /** "host" (written by the library) or "sim". */
    public final String dir;
    /** "data", "ack", "fixed", "bad", "garbage", "raw" or "closed". */
    public final String kind;
    /** The whole FT1.2 unit, as hex octets. */
    public final String bytes;
    /** The cEMI part of a data frame as hex octets, or "" for other kinds. */
    public final String cemi;
    /** FT1.2 control field, or -1. */
    public final int ctrl;
    /** A host frame taken as a repetition. */
    public final boolean repeat;
    /** A host frame the simulator acknowledged. */
    public final boolean acked;

    SimFrame(Map<String, Object> m) {
        seq = ((Number) m.get("seq")).longValue();
        t = ((Number) m.get("t")).doubleValue();
        dir = (String) m.get("dir");
        kind = (String) m.get("kind");
        bytes = (String) m.get("bytes");
        cemi = m.containsKey("cemi") ? (String) m.get("cemi") : "";
        ctrl = m.containsKey("ctrl") ? ((Number) m.get("ctrl")).intValue() : -1;
        repeat = Boolean.TRUE.equals(m.get("repeat"));
        acked = !Boolean.FALSE.equals(m.get("acked"));
    }

    @Override
    public String toString() {
        return seq + " " + dir + " " + kind + " " + bytes;
    }
}
