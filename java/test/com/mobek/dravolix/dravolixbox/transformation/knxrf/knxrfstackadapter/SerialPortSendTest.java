package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.*;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/** Raw telegrams: the octets on the line and how their confirmation ends the call. */
class SerialPortSendTest {
    /** A group write of 1 to 1/2/1 from the transceiver's address. */
    private static final String WRITE = "11 00 BC E0 11 FE 0A 01 01 00 81";
    /** The confirmation of a write of 1 to 1/2/2: another telegram. */
    private static final String FOREIGN_CON = "2E 00 BC E0 11 FE 0A 02 01 00 81";
    private static final String SEND = "void " + ADAPTER + "send(JNIEnv*, _jobject*, _jbyteArray*)";

    @Test
    void aConfirmedTelegramGoesOutAsGivenAndBothDirectionsReachJava() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            f.proxy.connectPacketSignalTx(h);
            f.proxy.connectPacketSignalRx(h);
            long mark = f.sim.mark();
            f.proxy.send(h, bytes(WRITE));
            assertEquals(List.of(WRITE), f.sim.hostCemi("", mark));
            assertArrayEquals(bytes(WRITE), f.recorder.tx.poll(5, TimeUnit.SECONDS));
            assertEquals("2E 00 BC E0 11 FE 0A 01 01 00 81", f.nextRx(5));

            // Bytes that are no L_Data.req are sent without waiting for a confirmation.
            mark = f.sim.mark();
            f.proxy.send(h, bytes("FC 00 00 01 53 10 01"));
            assertEquals("FC 00 00 01 53 10 01", f.sim.waitHostCemi("", 5, mark));
        }
    }

    @Test
    void missingNegativeAndForeignConfirmationsFailTheCall() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();

            f.sim.ldataCon("none", 1, 0);
            assertEquals(adapterMessage(SEND, "L_Data.con timeout.", "100a"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.send(h, bytes(WRITE))));
            f.expectEvents(0L, 0L);

            f.sim.ldataCon("negative", 1, 0);
            assertEquals(adapterMessage(SEND, "zadodeAccess exception: Negative L_Data.con", "1000"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.send(h, bytes(WRITE))));

            // The port goes on working.
            f.proxy.send(h, bytes(WRITE));
        }
    }

    @Test
    void withTheTransmitThreadTheCallWaitsForTheConfirmationInItsOwnQueue() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            f.proxy.startTxThread(h, 10);
            f.proxy.startTxThread(h, (1L << 32) + 5); // low 32 bits only: a pause of 5 ms
            long mark = f.sim.mark();
            f.proxy.send(h, bytes(WRITE));
            assertEquals(List.of(WRITE), f.sim.hostCemi("", mark));

            f.sim.ldataCon("none", 1, 0);
            assertEquals(adapterMessage(SEND, "Timeout", "0"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.send(h, bytes(WRITE))));

            // Only a confirmation of another telegram (another destination)
            // arrives, in answer to the request. With the transmit thread the
            // port itself does not wait, so the call's own matching must refuse it.
            f.sim.ldataCon("none", 1, 0);
            f.sim.cmd("rule", "match", Map.of("cemi", WRITE), "reply", Map.of("cemi", FOREIGN_CON), "times", 1);
            assertEquals(adapterMessage(SEND, "Timeout", "0"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.send(h, bytes(WRITE))));

            f.proxy.stopTxThread(h);
            f.proxy.stopTxThread(h);
            f.proxy.send(h, bytes(WRITE)); // on the caller's thread again
        }
    }
}
