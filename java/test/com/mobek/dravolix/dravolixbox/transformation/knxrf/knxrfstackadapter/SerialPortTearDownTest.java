package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.bytes;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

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
}
