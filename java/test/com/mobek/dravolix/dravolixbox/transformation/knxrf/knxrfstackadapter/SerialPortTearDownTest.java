package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.ADAPTER;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.adapterMessage;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.bytes;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/** destroyInstance against calls of the proxy that run on other Java threads. */
class SerialPortTearDownTest {
    private static final String WRITE = "11 00 BC E0 11 FE 0A 01 01 00 81";

    @Test
    void destroyInstanceWaitsForACallRunningOnAnotherThread() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            // The confirmation comes half a second late: the send is still
            // inside the native when destroyInstance begins.
            f.sim.ldataCon("delayed", 1, 0.5);
            long mark = f.sim.mark();
            CompletableFuture<Throwable> sending = CompletableFuture.supplyAsync(() -> {
                try {
                    f.proxy.send(h, bytes(WRITE));
                    return null;
                } catch (Throwable t) {
                    return t;
                }
            });
            f.sim.waitHostCemi("11 00", 5.0, mark);
            f.proxy.destroyInstance(h);
            assertNull(sending.get(10, TimeUnit.SECONDS), "the send ran to its end, on a live adapter and port");
            assertEquals(0, f.proxy.getHandle());
        }
    }

    @Test
    void destroyInstanceTakesBackAReadQueuedBehindTheTransmitThreadsPause() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            long mark = f.sim.mark();
            // A new transmit thread begins with its pause: nothing leaves for a minute.
            f.proxy.startTxThread(h, 60000);
            CompletableFuture<Throwable> reading = CompletableFuture.supplyAsync(() -> {
                try {
                    f.proxy.getSerialNumber(h);
                    return null;
                } catch (Throwable t) {
                    return t;
                }
            });
            Thread.sleep(500); // the read is in the queue by then
            CompletableFuture<Void> destroying = CompletableFuture.runAsync(() -> {
                try {
                    f.proxy.destroyInstance(h);
                } catch (Exception e) {
                    throw new AssertionError(e);
                }
            });
            // Far below the pause: the tear-down took the read back instead of waiting for its turn.
            destroying.get(20, TimeUnit.SECONDS);
            Throwable failure = reading.get(20, TimeUnit.SECONDS);
            assertEquals(adapterMessage("jlong " + ADAPTER + "getSerialNumber(JNIEnv*, _jobject*)", "Timeout", "0"),
                    failure == null ? null : failure.getMessage());
            assertEquals(0, f.proxy.getHandle());
            assertEquals(List.of(), f.sim.hostCemi("FC 00 00 01 0B", mark));
        }
    }
}
