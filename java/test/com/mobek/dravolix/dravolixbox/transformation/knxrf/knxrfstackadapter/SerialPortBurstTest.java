package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.bytes;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

/**
 * Bursts through the Java proxy: a handler slower than the line loses no
 * frame that the library acknowledged, a handler may send from inside its
 * callback, and sends and opens succeed while the transceiver floods the line.
 * The simulator streams numbered frames (the number in the last four octets)
 * and repeats a frame that is not acknowledged.
 */
class SerialPortBurstTest {
    private static final String WRITE = "11 00 BC E0 11 FE 0A 01 01 00 81";

    /** Counts numbered frames and everything out of order (gaps, repeats). */
    private static final class Numbered implements SerialPortProxy.Listener {
        final long sleepMillis;
        volatile int count;
        volatile int outOfOrder;
        long next;
        Runnable onFrame = () -> {};

        Numbered(long sleepMillis) {
            this.sleepMillis = sleepMillis;
        }

        @Override
        public void onRxPacket(byte[] b, long timestampMicros) {
            int n = b.length;
            if (n < 5 || b[0] != 0x29) return;
            long number = ((b[n - 4] & 0xFFL) << 24) | ((b[n - 3] & 0xFF) << 16) | ((b[n - 2] & 0xFF) << 8)
                    | (b[n - 1] & 0xFF);
            if (number != next) outOfOrder++;
            next = number + 1;
            count++;
            onFrame.run();
            if (sleepMillis > 0) {
                try {
                    Thread.sleep(sleepMillis);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        }

        void waitFor(int n, double timeoutS) throws InterruptedException {
            long deadline = System.nanoTime() + (long) (timeoutS * 1e9);
            while (count < n && System.nanoTime() < deadline) Thread.sleep(20);
        }
    }

    private static Map<String, Object> streamWait(SimulatedTransceiver sim) {
        return sim.cmd("stream_wait", "timeout", 120.0);
    }

    private static int number(Map<String, Object> stats, String key) {
        return ((Number) stats.get(key)).intValue();
    }

    @Test
    void handlerSleeping1msPerFrameGetsEveryFrameOfABurstInOrder() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            Numbered slow = new Numbered(1);
            f.proxy.addListener(slow);
            f.proxy.connectPacketSignalRx(f.handle());
            f.sim.cmd("stream", "count", 3000);
            Map<String, Object> stats = streamWait(f.sim);
            slow.waitFor(3000, 60);
            assertEquals(0, number(stats, "given_up_stream"), "frames the transceiver gave up");
            assertEquals(3000, slow.count);
            assertEquals(0, slow.outOfOrder);
        }
    }

    @Test
    void handlerSendsFromInsideItsCallbackDuringABurst() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            f.sim.ldataConDefault("positive", 0);
            Numbered handler = new Numbered(0);
            List<Throwable> failures = new CopyOnWriteArrayList<>();
            AtomicInteger sent = new AtomicInteger();
            handler.onFrame = () -> {
                if (handler.count == 5) {
                    try {
                        Thread.sleep(800);  // the burst fills the signal queue meanwhile
                    } catch (InterruptedException e) {
                        Thread.currentThread().interrupt();
                    }
                }
                if (handler.count % 1000 == 500) {  // the last one well before the end of the burst
                    try {
                        f.proxy.send(f.handle(), bytes(WRITE));
                        sent.incrementAndGet();
                    } catch (Exception e) {
                        failures.add(e);
                    }
                }
            };
            f.proxy.addListener(handler);
            f.proxy.connectPacketSignalRx(f.handle());
            f.sim.cmd("stream", "count", 4000);
            streamWait(f.sim);
            handler.waitFor(4000, 60);
            assertEquals(List.of(), failures);
            assertEquals(4, sent.get());
            assertEquals(4000, handler.count);
            assertEquals(0, handler.outOfOrder);
        }
    }

    @Test
    void sendTakesItsConfirmationWhileAcknowledgementsAreWithheldAt300FramesPerSecond() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            f.sim.ldataConDefault("positive", 0);
            Numbered handler = new Numbered(0);
            f.proxy.addListener(handler);
            f.proxy.connectPacketSignalRx(f.handle());
            f.sim.cmd("stream", "count", 3000, "rate", 300);
            handler.waitFor(150, 10);
            for (int i = 0; i < 3; i++) {
                f.sim.withholdAck(3, false);
                assertDoesNotThrow(() -> f.proxy.send(f.handle(), bytes(WRITE)));
            }
            f.sim.cmd("stream_stop");
            Map<String, Object> stats = streamWait(f.sim);
            handler.waitFor(number(stats, "sent"), 30);
            assertEquals(number(stats, "sent"), handler.count);
            assertEquals(0, handler.outOfOrder);
        }
    }

    @Test
    void openDuringAFloodSucceeds() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.created()) {
            f.sim = SimulatedTransceiver.start();
            f.sim.ldataConDefault("positive", 0);
            // Written back to back without waiting for acknowledgements: the
            // confirmations of the opening come behind the whole flood.
            f.sim.cmd("inject", "cemi", "29 00 BC E0 11 05 09 01 01 00 81", "count", 20000, "burst", true);
            assertDoesNotThrow(() -> f.proxy.open(f.handle(), f.sim.slavePath()));
            assertTrue(f.proxy.isOpen(f.handle()));
            assertDoesNotThrow(() -> f.proxy.send(f.handle(), bytes(WRITE)));
        }
    }
}
