package com.mobek.dravolix.testbed;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * Client of the simulated KNX RF transceiver (tests/sim/knxrf_sim.py).
 *
 * <p>{@link #start()} launches one simulator process on its own pty; {@link #close()}
 * stops it. Commands and answers are JSON lines (tests/sim/PROTOCOL.md). Every wait
 * is bounded: a simulator that does not answer fails the call with an
 * {@link IllegalStateException}; a command the simulator refuses throws
 * {@link SimulatorException}. One object may be used from several threads; calls
 * are serialised.
 */
public final class SimulatedTransceiver implements AutoCloseable {

    /** A command the simulator answered with "ok": false. */
    public static final class SimulatorException extends RuntimeException {
        private static final long serialVersionUID = 1L;

        public SimulatorException(String message) {
            super(message);
        }
    }

    private static final String EOF = "\u0000eof";

    private final Process process;
    private final OutputStream toSim;
    private final LinkedBlockingQueue<String> lines = new LinkedBlockingQueue<>();
    private final String slavePath;
    private final Thread readerThread;

    /** Path of the simulator script, from the system property set by the build. */
    public static String simulatorPath() {
        return System.getProperty("vostrel.simulator", "tests/sim/knxrf_sim.py");
    }

    /** Starts a simulator and waits for it to name its pty. */
    public static SimulatedTransceiver start() throws IOException {
        return new SimulatedTransceiver();
    }

    private SimulatedTransceiver() throws IOException {
        ProcessBuilder pb = new ProcessBuilder("python3", simulatorPath());
        pb.redirectError(ProcessBuilder.Redirect.INHERIT);
        process = pb.start();
        toSim = process.getOutputStream();
        BufferedReader in = new BufferedReader(
                new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
        readerThread = new Thread(() -> {
            try {
                String line;
                while ((line = in.readLine()) != null) {
                    lines.add(line);
                }
            } catch (IOException e) {
                // the process ended; the waiting call sees EOF below
            } finally {
                lines.add(EOF);
            }
        }, "simulator-reader");
        readerThread.setDaemon(true);
        readerThread.start();
        try {
            Map<String, Object> first = Json.parseObject(readLine(15));
            slavePath = (String) first.get("slave");
        } catch (RuntimeException e) {
            close();
            throw e;
        }
    }

    /** The slave side of the pty, to open as the serial device. */
    public String slavePath() {
        return slavePath;
    }

    private String readLine(double timeoutS) {
        try {
            String line = lines.poll((long) (timeoutS * 1000), TimeUnit.MILLISECONDS);
            if (line == null) {
                throw new IllegalStateException("simulator did not answer in time");
            }
            if (line == EOF) {
                lines.add(EOF);
                throw new IllegalStateException("simulator ended");
            }
            return line;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException("interrupted while waiting for the simulator", e);
        }
    }

    /** Sends one JSON line and hands back the answer, "ok" or not. */
    public synchronized Map<String, Object> tryCall(String jsonLine, double timeoutS) {
        try {
            toSim.write((jsonLine + "\n").getBytes(StandardCharsets.UTF_8));
            toSim.flush();
        } catch (IOException e) {
            throw new IllegalStateException("cannot write to the simulator", e);
        }
        return Json.parseObject(readLine(timeoutS + 5));
    }

    /** Sends one command; throws {@link SimulatorException} when it fails. */
    public Map<String, Object> call(String jsonLine, double timeoutS) {
        Map<String, Object> reply = tryCall(jsonLine, timeoutS);
        if (!Boolean.TRUE.equals(reply.get("ok"))) {
            throw new SimulatorException("simulator: " + jsonLine + ": " + reply.get("error"));
        }
        return reply;
    }

    public Map<String, Object> call(String jsonLine) {
        return call(jsonLine, 15);
    }

    /** Sends a command given as alternating keys and values after the command name. */
    public Map<String, Object> cmd(String name, Object... keyValues) {
        Map<String, Object> m = Json.obj(keyValues);
        m.put("cmd", name);
        Object timeout = m.get("timeout");
        double t = timeout instanceof Number ? ((Number) timeout).doubleValue() : 15;
        return call(Json.write(m), t);
    }

    @SuppressWarnings("unchecked")
    private static List<SimFrame> frames(Map<String, Object> reply) {
        List<SimFrame> out = new ArrayList<>();
        for (Object o : (List<Object>) reply.get("frames")) {
            out.add(new SimFrame((Map<String, Object>) o));
        }
        return out;
    }

    /** Sequence number of the next record. */
    public long mark() {
        return ((Number) cmd("mark").get("seq")).longValue();
    }

    /** Recorded frames; empty strings select everything. */
    public List<SimFrame> frames(String dir, String kind, String match, long since) {
        return frames(cmd("frames", "dir", dir, "kind", kind, "match", emptyToNull(match), "since", since));
    }

    /** Waits for count matching records after since; throws on time-out. */
    public List<SimFrame> waitFrames(String dir, String kind, String match, int count, double timeoutS,
                                     long since) {
        return frames(cmd("wait", "dir", dir, "kind", kind, "match", emptyToNull(match), "count", count,
                "timeout", timeoutS, "since", since));
    }

    /** The cEMI hex of the next data frame from the library that matches. */
    public String waitHostCemi(String match, double timeoutS, long since) {
        return frames(cmd("wait", "dir", "host", "kind", "data", "match", emptyToNull(match),
                "repeats", false, "timeout", timeoutS, "since", since)).get(0).cemi;
    }

    /** cEMI hex of every data frame the library wrote after since, without repetitions. */
    public List<String> hostCemi(String match, long since) {
        List<String> out = new ArrayList<>();
        for (SimFrame f : frames(cmd("frames", "dir", "host", "kind", "data", "match", emptyToNull(match),
                "repeats", false, "since", since))) {
            out.add(f.cemi);
        }
        return out;
    }

    public void setProperty(int iot, int pid, String hex) {
        cmd("set_prop", "iot", iot, "pid", pid, "value", hex);
    }

    public String property(int iot, int pid) {
        return (String) cmd("get_prop", "iot", iot, "pid", pid).get("value");
    }

    public void deleteProperty(int iot, int pid) {
        cmd("del_prop", "iot", iot, "pid", pid);
    }

    /** op "read"/"write"; mode "negative", "silent", "ignore" or "off"; count &lt; 0: always. */
    public void failProperty(int iot, int pid, String op, String mode, int error, int count) {
        cmd("fail_prop", "iot", iot, "pid", pid, "op", op, "mode", mode, "error", error,
                "count", count < 0 ? null : count);
    }

    /** L_Data.con for the next count L_Data.req (count &lt; 0: all): positive, negative, none, delayed. */
    public void ldataCon(String mode, int count, double delayS) {
        cmd("ldata_con", "mode", mode, "count", count < 0 ? null : count, "delay", delayS);
    }

    public void ldataConDefault(String mode, double delayS) {
        cmd("ldata_con", "mode", mode, "delay", delayS, "default", true);
    }

    /** Leaves the next count host frames unacknowledged (count &lt; 0: all, 0: stop). */
    public void withholdAck(int count, boolean process) {
        cmd("withhold_ack", "count", count < 0 ? null : count, "process", process);
    }

    /** Sends a cEMI frame to the library count times; returns its hex. */
    public String inject(String cemiHex, int count) {
        return (String) cmd("inject", "cemi", cemiHex, "count", count).get("cemi");
    }

    /** Sends the frame described by alternating keys and values (PROTOCOL.md, "inject"). */
    public String injectFields(Object... keyValues) {
        return (String) cmd("inject", keyValues).get("cemi");
    }

    public void flush(double timeoutS) {
        cmd("flush", "timeout", timeoutS);
    }

    public void raw(String hex) {
        cmd("raw", "bytes", hex);
    }

    public void closeLine() {
        cmd("close_line");
    }

    /** Speed, data bits, stop bits and raw mode as the pty shows them. */
    public Map<String, Object> lineSettings() {
        return cmd("termios");
    }

    @SuppressWarnings("unchecked")
    public List<String> errors() {
        List<String> out = new ArrayList<>();
        for (Object o : (List<Object>) cmd("errors").get("errors")) {
            out.add((String) ((Map<String, Object>) o).get("error"));
        }
        return out;
    }

    public void writePcap(String path) {
        cmd("pcap", "path", path);
    }

    private static String emptyToNull(String s) {
        return s == null || s.isEmpty() ? null : s;
    }

    /** Stops the simulator: closes its input, then kills it if it does not end. */
    @Override
    public void close() {
        try {
            toSim.close();
        } catch (IOException e) {
            // already gone
        }
        try {
            if (!process.waitFor(5, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                process.waitFor(5, TimeUnit.SECONDS);
            }
        } catch (InterruptedException e) {
            process.destroyForcibly();
            Thread.currentThread().interrupt();
        }
    }
}
