package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import org.junit.jupiter.api.Test;

/** The object server's calls with the transmit thread running at a pause of its own. */
class ObjectServerTransmitPauseTest extends ObjectServerTestBase {
    @Test
    void aReadCountsItsAnswerWaitFromTheRequestsTransmission() throws Exception {
        addWithSendAddress(busObject(1, 7), "ga1", 0x0A01);
        port.startTxThread(port.getHandle(), 2000);
        try {
            long mark = sim.mark();
            CompletableFuture<Void> device = CompletableFuture.runAsync(() -> {
                sim.waitHostCemi("11 00 .. .. 00 00 0A 01 01 00 00", 10, mark);
                sim.injectFields("src", "0x1105", "dst", 0x0A01, "group", true, "apci", 0x040, "data", "12",
                        "wait", true);
            });
            // The request goes out after the 2 s pause, the answer right after it.
            ComObject answered = server.readFromBus(ref, 1);
            device.get();
            assertArrayEquals(bytes(0x12), answered.getValue());
        } finally {
            port.stopTxThread(port.getHandle());
        }
    }
}
