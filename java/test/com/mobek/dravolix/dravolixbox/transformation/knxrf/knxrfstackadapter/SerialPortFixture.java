package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.function.Executable;

/**
 * A serial-port proxy with a recording listener, optionally opened on its own
 * simulated transceiver. Shared by the serial-port tests; close it in a
 * finally block or with try-with-resources.
 */
public final class SerialPortFixture implements AutoCloseable {
    public static final String FAILURE = StackAdapterServiceFailedException.class.getName();
    public static final String ADAPTER = "FT12SerialPortJniAdapter::";
    public static final String EXPORT =
            "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_SerialPortProxy_";
    public static final HexFormat HEX = HexFormat.ofDelimiter(" ").withUpperCase();

    /** What the native side reported to the proxy, in arrival order. */
    public static final class Recorder implements SerialPortProxy.Listener {
        public final BlockingQueue<byte[]> rx = new LinkedBlockingQueue<>();
        public final BlockingQueue<Long> rxTimestamps = new LinkedBlockingQueue<>();
        public final BlockingQueue<byte[]> tx = new LinkedBlockingQueue<>();
        public final BlockingQueue<Long> events = new LinkedBlockingQueue<>();
        public final BlockingQueue<Integer> levels = new LinkedBlockingQueue<>();
        public final BlockingQueue<String> threads = new LinkedBlockingQueue<>();

        @Override
        public void onRxPacket(byte[] telegram, long timestampMicros) {
            threads.add(Thread.currentThread().getName());
            rx.add(telegram);
            rxTimestamps.add(timestampMicros);
        }

        @Override
        public void onTxPacket(byte[] telegram, long timestampMicros) {
            tx.add(telegram);
        }

        @Override
        public void onEvent(long event) {
            events.add(event);
        }

        @Override
        public void onRadioTrafficChanged(int level) {
            levels.add(level);
        }
    }

    public final SerialPortProxy proxy = new SerialPortProxy();
    public final Recorder recorder = new Recorder();
    public SimulatedTransceiver sim;

    private SerialPortFixture() {}

    /** A proxy with its adapter (log level 3), not opened, without a simulator. */
    public static SerialPortFixture created() throws Exception {
        ensureLogDirectory();
        SerialPortFixture f = new SerialPortFixture();
        f.proxy.addListener(f.recorder);
        f.proxy.createInstance(3);
        return f;
    }

    /** A proxy whose line is open on a new simulator, with the event signal connected. */
    public static SerialPortFixture opened() throws Exception {
        SerialPortFixture f = created();
        try {
            f.sim = SimulatedTransceiver.start();
            f.proxy.connectEventSignal(f.handle());
            f.proxy.open(f.handle(), f.sim.slavePath());
            f.expectEvents(1L, 2L);
        } catch (Exception | Error e) {
            f.close();
            throw e;
        }
        return f;
    }

    public static void ensureLogDirectory() throws Exception {
        Files.createDirectories(Paths.get("log"));
    }

    public static Path logFile() {
        return Paths.get("log", "logfile_knxrfstack.txt");
    }

    public long handle() {
        return proxy.getHandle();
    }

    /** Waits for the next items of a queue and compares them. */
    public static <T> void expectNext(BlockingQueue<T> queue, List<T> expected, double timeoutS) throws Exception {
        List<T> seen = new ArrayList<>();
        long deadline = System.nanoTime() + (long) (timeoutS * 1e9);
        while (seen.size() < expected.size()) {
            T item = queue.poll(Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS);
            if (item == null) fail("expected " + expected + ", got only " + seen);
            seen.add(item);
        }
        assertEquals(expected, seen);
    }

    public void expectEvents(Long... events) throws Exception {
        expectNext(recorder.events, List.of(events), 10);
    }

    /** As expectEvents, skipping error events (0) still on their way from earlier failures. */
    public void expectEventsAfterErrors(Long... events) throws Exception {
        List<Long> seen = new ArrayList<>();
        long deadline = System.nanoTime() + 10_000_000_000L;
        while (seen.size() < events.length) {
            Long e = recorder.events.poll(Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS);
            if (e == null) fail("expected " + List.of(events) + ", got only " + seen);
            if (e != 0L || !seen.isEmpty()) seen.add(e);
        }
        assertEquals(List.of(events), seen);
    }

    /**
     * The next received L_Data telegram as upper-case hex. Local device
     * management confirmations of the opening may still be on their way to
     * Java when a test subscribes, so they are skipped.
     */
    public String nextRx(double timeoutS) throws Exception {
        long deadline = System.nanoTime() + (long) (timeoutS * 1e9);
        for (;;) {
            byte[] b = recorder.rx.poll(Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS);
            if (b == null) fail("no onRxPacket within " + timeoutS + " s");
            if (!isManagement(b)) return HEX.formatHex(b);
        }
    }

    /** Whether a received packet is a local device management message (M_*). */
    public static boolean isManagement(byte[] b) {
        return b.length > 0 && (b[0] & 0xF0) == 0xF0;
    }

    /** Runs `call` and returns the message of the exception of `type` it throws. */
    public static String messageOf(Class<? extends Throwable> type, Executable call) {
        return assertThrows(type, call).getMessage();
    }

    /** The message an adapter operation raises: signature, display text, code. */
    public static String adapterMessage(String signature, String displayText, String hexCode) {
        return signature + ": " + displayText + " ErrorCode (0x" + hexCode + ")\n";
    }

    public static byte[] bytes(String hex) {
        return HexFormat.of().parseHex(hex.replace(" ", ""));
    }

    @Override
    public void close() {
        try {
            if (proxy.getHandle() != 0) proxy.destroyInstance(proxy.getHandle());
        } catch (Exception e) {
            throw new AssertionError("destroyInstance failed", e);
        } finally {
            if (sim != null) sim.close();
        }
    }
}
