package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.concurrent.TimeoutException;
import org.junit.jupiter.api.Test;

/** The confirmation time-out that open sets, and an open that times out. */
class SerialPortTimeoutTest {
    private static final String WRITE = "11 00 BC E0 11 FE 0A 01 01 00 81";
    private static final String SEND = "void " + ADAPTER + "send(JNIEnv*, _jobject*, _jbyteArray*)";
    private static final String OPEN = "void " + ADAPTER + "open(JNIEnv*, _jobject*, _jstring*)";

    @Test
    void afterOpenTheConfirmationIsAwaited800Milliseconds() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            // Half a second is within the wait (the kit's default is 200 ms) ...
            f.sim.ldataCon("delayed", 1, 0.5);
            f.proxy.send(h, bytes(WRITE));
            // ... 1.2 s is beyond it (not the 3 s of the call's own wait).
            f.sim.ldataCon("delayed", 1, 1.2);
            assertEquals(adapterMessage(SEND, "L_Data.con timeout.", "100a"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.send(h, bytes(WRITE))));
        }
    }

    @Test
    void anOpenThatTimesOutRaisesTimeoutExceptionAfterItsLogLine() throws Exception {
        SerialPortFixture.ensureLogDirectory();
        SerialPortProxy proxy = new SerialPortProxy();
        proxy.createInstance(6);  // the adapter's information line is written
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            long h = proxy.getHandle();
            // The transceiver never confirms the link layer that open writes.
            sim.failProperty(8, 52, "write", "silent", 0, 1);
            assertEquals(adapterMessage(OPEN, "Timeout", "0"),
                    messageOf(TimeoutException.class, () -> proxy.open(h, sim.slavePath())));
            assertFalse(proxy.isOpen(h));
            String line = OPEN + ": TimeoutException";
            assertLogged(line);
        } finally {
            proxy.destroyInstance(proxy.getHandle());
        }
    }
}
