package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.Native;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;

/** The native frame of the broadcast proxy: handle checks, creation, destruction and its gate. */
class BroadcastServicesFrameTest extends BroadcastTestBase {
    private static final String REF_ZERO = "Übergebene Referenz auf den BroadcastServicesJniAdapter ist ungültig (ref = 0).";
    private static final String NO_ADAPTER = "Keine gültige BroadcastServicesJniAdapter-Instanz vorhanden.";

    /** Every native method but createInstance, called on the handle h. */
    private static List<Native> natives(BroadcastServicesProxy p, long h) {
        return List.of(
                new Native("void " + BSP + "destroyInstance(JNIEnv*, _jobject*, jlong)", () -> p.destroyInstance(h)),
                new Native("jlong " + BSP + "individualAddressSerialNumberRead(JNIEnv*, _jobject*, jlong, jlong)",
                        () -> assertEquals(-1L, p.individualAddressSerialNumberRead(h, 5))),
                new Native("void " + BSP
                        + "individualAddressSerialNumberWrite(JNIEnv*, _jobject*, jlong, jlong, jlong, jboolean)",
                        () -> p.individualAddressSerialNumberWrite(h, 5, 0x1105, true)),
                new Native("_jobject* " + BSP + "individualAddressProgModeRead(JNIEnv*, _jobject*, jlong, jlong)",
                        () -> assertNull(p.individualAddressProgModeRead(h, 10))),
                new Native("void " + BSP
                        + "individualAddressProgModeWrite(JNIEnv*, _jobject*, jlong, jlong, jboolean, jboolean, jint)",
                        () -> p.individualAddressProgModeWrite(h, 0x1105, true, true, 10)),
                new Native("void " + BSP
                        + "networkParameterWriteBroadcast(JNIEnv*, _jobject*, jlong, jint, jshort, _jbyteArray*)",
                        () -> p.networkParameterWriteBroadcast(h, 18, (short) 60, new byte[] {1})),
                new Native("void " + BSP + "writeLocalisationMode(JNIEnv*, _jobject*, jlong, jboolean)",
                        () -> p.writeLocalisationMode(h, true)));
    }

    @Test
    void everyMethodRefusesHandleZeroAndAHandleWithoutLowWordAndSendsNothing() throws Exception {
        BroadcastServicesProxy p = new BroadcastServicesProxy();
        assertHandleChecks(h -> natives(p, h), BroadcastServiceFailedException.class, REF_ZERO, NO_ADAPTER);
    }

    @Test
    void createInstanceRefusesBadSerialPortHandlesAndLeavesTheField() {
        String create = "void " + BSP + "createInstance(JNIEnv*, _jobject*, jlong)";
        BroadcastServicesProxy p = new BroadcastServicesProxy();
        assertRaises(InstantiationException.class,
                create + ": Null pointer: Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0).",
                () -> p.createInstance(0));
        assertRaises(InstantiationException.class,
                create + ": Null pointer: Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.",
                () -> p.createInstance(1L << 32));
        assertEquals(0, p.getHandle());
    }

    @Test
    void destroyZeroesTheFieldAndLaterCallsSeeHandleZero() throws Exception {
        BroadcastServicesProxy other = new BroadcastServicesProxy();
        other.createInstance(port.getHandle());
        assertNotEquals(0, other.getHandle());
        assertNotEquals(b(), other.getHandle());
        other.destroyInstance(other.getHandle());
        assertEquals(0, other.getHandle());
        assertRaises(BroadcastServiceFailedException.class,
                "_jobject* " + BSP + "individualAddressProgModeRead(JNIEnv*, _jobject*, jlong, jlong): " + REF_ZERO,
                () -> other.individualAddressProgModeRead(other.getHandle(), 10));
        assertRaises(BroadcastServiceFailedException.class,
                "void " + BSP + "destroyInstance(JNIEnv*, _jobject*, jlong): " + REF_ZERO,
                () -> other.destroyInstance(other.getHandle()));
    }

    @Test
    void destroyWaitsForACallRunningOnAnotherThread() throws Exception {
        // Its answer would come 0.4 s into the read. The destroy ends the read's wait, and the
        // read can raise its failure in full only if the adapter outlives the call.
        device("00 FA 00 00 00 01", 0x1105, "00 00 BE EF 00 01", true, "delay", 0.4);
        long mark = sim.mark();
        AtomicReference<Object> outcome = new AtomicReference<>();
        long h = b();
        Thread reader = new Thread(() -> {
            try {
                outcome.set(broadcast.individualAddressProgModeRead(h, 1000));
            } catch (Throwable t) {
                outcome.set(t);
            }
        });
        reader.start();
        // The read is inside the adapter once its request is on the line.
        sim.waitHostCemi("11", 5, mark);
        broadcast.destroyInstance(h);
        assertEquals(0, broadcast.getHandle());
        reader.join();
        Object raised = outcome.get();
        assertEquals(BroadcastServiceFailedException.class, raised.getClass(), () -> "got " + raised);
        assertEquals(adapterMessage("_jobject* BroadcastServicesJniAdapter::individualAddressProgModeRead(JNIEnv*, "
                + "_jobject*, jlong)", "Operation cancelled", "2003"), ((Throwable) raised).getMessage());
    }

    @Test
    void destroyFromALibraryCallbackThreadIsRefusedAndTheProxyKeepsWorking() throws Exception {
        java.util.concurrent.BlockingQueue<String> refused = new java.util.concurrent.LinkedBlockingQueue<>();
        long h = b();
        SerialPortProxy.Listener destroyer = new SerialPortProxy.Listener() {
            @Override
            public void onRxPacket(byte[] telegram, long timestampMicros) {
                if (telegram.length == 0 || telegram[0] != 0x29) return;
                try {
                    broadcast.destroyInstance(h);
                    refused.add("destroyed");
                } catch (Exception e) {
                    refused.add(e.getClass().getSimpleName() + ": " + e.getMessage());
                }
            }
        };
        port.addListener(destroyer);
        try {
            port.connectPacketSignalRx(port.getHandle());
            sim.injectFields("src", "0x1109", "dst", "1/1/1", "group", true, "apci", 0x080, "data", "01");
            assertEquals("BroadcastServiceFailedException: void " + BSP
                    + "destroyInstance(JNIEnv*, _jobject*, jlong): Der BroadcastServicesJniAdapter kann nicht aus "
                    + "einem Callback-Thread heraus zerstört werden.",
                    refused.poll(5, java.util.concurrent.TimeUnit.SECONDS));
        } finally {
            port.disconnectPacketSignalRx(port.getHandle());
            port.removeListener(destroyer);
        }
        assertEquals(h, b());
        assertEquals(List.of(), broadcast.individualAddressProgModeRead(h, 10));
    }
}
