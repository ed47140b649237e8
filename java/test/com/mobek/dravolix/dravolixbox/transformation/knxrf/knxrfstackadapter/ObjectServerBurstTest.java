package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import org.junit.jupiter.api.Test;

/**
 * Java calls on the object server beside a flood of received group writes that a slow
 * handler cannot keep up with: the signal queue fills and the transceiver is slowed down.
 */
class ObjectServerBurstTest extends ObjectServerTestBase {

    @Test
    void writesBesideAFloodThatFillsTheSignalQueueAreConfirmedAndNoTakenFrameIsLost() throws Exception {
        // Object 1 takes the simulator's stream (to 1/1/1, four octets); object 2 sends.
        server.addComObject(ref, busObject(1, 10));
        server.addGroupAddress(ref, "stream", 0x0901, "stream");
        server.setAssociations(ref, 1, "stream", new ArrayList<>());
        addWithSendAddress(busObject(2, 7), "send", 0x0A01);
        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);
        AtomicLong taken = new AtomicLong();
        // Slower than the stream; no record of the flood is kept.
        recorder.onWrite = () -> {
            recorder.calls.clear();
            if (taken.incrementAndGet() % 2 == 0) sleepMs(1);
        };
        recorder.onAnyEvent = recorder.calls::clear;

        AtomicBoolean flooding = new AtomicBoolean(true);
        ConcurrentLinkedQueue<String> failures = new ConcurrentLinkedQueue<>();
        AtomicLong confirmed = new AtomicLong();
        AtomicLong longestCallNs = new AtomicLong(); // reported, not checked
        List<Thread> callers = new ArrayList<>();
        for (int t = 0; t < 4; ++t) {
            final int id = t;
            Thread caller = new Thread(() -> {
                for (int i = 0; flooding.get(); ++i) {
                    long began = System.nanoTime();
                    try {
                        server.writeToBus(ref, 2, bytes((id * 64 + i) & 0xFF), true);
                        server.getData(ref, 1);
                        confirmed.incrementAndGet();
                    } catch (Exception e) {
                        failures.add(e.getMessage());
                    }
                    longestCallNs.accumulateAndGet(System.nanoTime() - began, Math::max);
                }
            }, "caller " + t);
            callers.add(caller);
            caller.start();
        }
        Map<String, Object> stats;
        try {
            sim.cmd("stream", "count", 12000, "rate", 2000);
            stats = sim.cmd("stream_wait", "timeout", 180.0);
        } finally {
            // Every call ends within its own time-outs; none may outlive the server.
            flooding.set(false);
            for (Thread caller : callers) caller.join();
        }
        long expected = 12000 - ((Number) stats.get("given_up_stream")).longValue();
        long deadline = System.nanoTime() + 120_000_000_000L;
        while (taken.get() < expected && System.nanoTime() < deadline) Thread.sleep(20);
        recorder.onWrite = null;
        recorder.onAnyEvent = null;

        assertEquals(List.of(), new ArrayList<>(failures), "writes reported as failed");
        assertEquals(expected, taken.get(), "frames the library took");
        System.out.println("[ object server burst ] " + confirmed.get() + " writes confirmed, longest write and read "
                + longestCallNs.get() / 1_000_000 + " ms, stream " + stats);
    }

    private static void sleepMs(long ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
