package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.function.LongFunction;
import org.junit.jupiter.api.function.Executable;

/**
 * The checks the proxy tests share: the exception a native raises, the callbacks a recorder
 * received, the lines the library logs, octets in hex, and tshark's dissection of the telegrams the simulator recorded.
 */
final class NativeChecks {
    private NativeChecks() {}

    // --- exceptions -----------------------------------------------------------------

    /** Asserts that the call raises exactly `type` (not a subclass) with exactly `message`. */
    static <T extends Throwable> T assertRaises(Class<T> type, String message, Executable call) {
        Throwable t = assertThrows(Throwable.class, call);
        assertEquals(type, t.getClass(), () -> "raised " + t);
        assertEquals(message, t.getMessage());
        return type.cast(t);
    }

    /** The message of an exception raised by an adapter operation: signature, display text, code in hex. */
    static String adapterMessage(String signature, String displayText, int code) {
        return SerialPortFixture.adapterMessage(signature, displayText, Integer.toHexString(code));
    }

    /** One native method, called on a handle, with its signature text. */
    record Native(String signature, Executable call) {}

    /** Each native refuses handle 0 and a handle without low word with the proxy's failure and texts. */
    static void assertBadHandlesRefused(LongFunction<List<Native>> natives, Class<? extends Throwable> failure,
            String refZeroText, String noAdapterText) {
        for (Native n : natives.apply(0)) assertRaises(failure, n.signature() + ": " + refZeroText, n.call());
        for (Native n : natives.apply(1L << 32)) assertRaises(failure, n.signature() + ": " + noAdapterText, n.call());
    }

    // --- callbacks ----------------------------------------------------------------

    /** A recorder's callbacks in arrival order, and the waits for them. */
    static class Callbacks<T> {
        final BlockingQueue<T> calls = new LinkedBlockingQueue<>();

        /** The next callback within the time; fails when none comes. */
        T next(double seconds) throws InterruptedException {
            T c = calls.poll((long) (seconds * 1000), TimeUnit.MILLISECONDS);
            if (c == null) fail("no callback within " + seconds + " s");
            return c;
        }

        /** Waits for count callbacks and hands them back in order. */
        List<T> take(int count, double seconds) throws InterruptedException {
            List<T> out = new ArrayList<>();
            for (int i = 0; i < count; i++) out.add(next(seconds));
            return out;
        }

        /** The callbacks that arrived so far, and nothing more. */
        List<T> drain() {
            List<T> out = new ArrayList<>();
            calls.drainTo(out);
            return out;
        }
    }

    // --- the log --------------------------------------------------------------------

    /** The library's log file as it is now ("" before it exists). */
    /**
     * The log file with the archive its last rotation made (the log rotates at 1 MB, and a line
     * written just before a rotation is in that archive).
     */
    static String logText() throws Exception {
        Path current = SerialPortFixture.logFile();
        Path archive = current.resolveSibling(current.getFileName() + ".0");
        StringBuilder text = new StringBuilder();
        for (Path p : new Path[] {archive, current}) {
            if (Files.exists(p)) text.append(new String(Files.readAllBytes(p), StandardCharsets.UTF_8));
        }
        return text.toString();
    }

    /** Waits until the log holds the text (log lines may be written by a native thread). */
    static void assertLogged(String text) throws Exception {
        for (int i = 0; i < 250; i++) {
            if (logText().contains(text)) return;
            Thread.sleep(20);
        }
        fail("not in the log: " + text);
    }

    static void assertNotLogged(String text) throws Exception {
        assertFalse(logText().contains(text), "in the log: " + text);
    }

    // --- octets ---------------------------------------------------------------------

    static byte[] bytes(int... octets) {
        byte[] b = new byte[octets.length];
        for (int i = 0; i < octets.length; i++) b[i] = (byte) octets[i];
        return b;
    }

    static String hex(byte[] bytes) {
        return SerialPortFixture.HEX.formatHex(bytes);
    }

    static String hex(int... octets) {
        return hex(bytes(octets));
    }

    // --- recorded telegrams ---------------------------------------------------------

    /** What tshark made of the simulator's record: its exit value and its verbose text. */
    record Dissection(int exitValue, String text) {}

    static final Path TSHARK = Paths.get("/usr/bin/tshark");

    /**
     * Every telegram the simulator recorded so far, written to a pcap file and dissected by
     * tshark (`-V`); null where tshark is not installed.
     */
    static Dissection dissect(SimulatedTransceiver sim) throws Exception {
        if (!Files.isExecutable(TSHARK)) return null;
        Path pcap = Files.createTempFile("vostrel_", ".pcap");
        try {
            sim.writePcap(pcap.toString());
            Process p = new ProcessBuilder(TSHARK.toString(), "-r", pcap.toString(), "-V").redirectErrorStream(true)
                    .start();
            String text = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            if (!p.waitFor(120, TimeUnit.SECONDS)) fail("tshark did not end");
            return new Dissection(p.exitValue(), text);
        } finally {
            Files.deleteIfExists(pcap);
        }
    }
}
