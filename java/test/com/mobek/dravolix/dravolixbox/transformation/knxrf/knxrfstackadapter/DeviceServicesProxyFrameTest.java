package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;

/** Handle checks, creation, destruction and the call gate of the device-services proxy. */
class DeviceServicesProxyFrameTest extends DeviceServicesTestBase {
    private static final String REF_ZERO = "Übergebene Referenz auf den DeviceServicesJniAdapter ist ungültig (ref = 0).";
    private static final String NO_ADAPTER = "Keine gültige DeviceServicesJniAdapter-Instanz vorhanden.";
    private static final String CREATE = "void " + EXPORT + "createInstance(JNIEnv*, _jobject*, jlong)";

    /** A native method with its export signature and its failure value. */
    private record Native(String signature, Call call) {}

    @FunctionalInterface
    private interface Call {
        Object run() throws Throwable;
    }

    private static Native n(String result, String name, String params, Call call) {
        return new Native(result + " " + EXPORT + name + "(JNIEnv*, _jobject*, jlong" + params + ")", call);
    }

    /** Every native method but createInstance, called on the handle h. */
    static List<Native> natives(DeviceServicesProxy p, long h) {
        byte[] b = bytes(1);
        short s = 1;
        List<Native> list = new ArrayList<>(List.of(
                n("void", "destroyInstance", "", () -> { p.destroyInstance(h); return null; }),
                n("_jobject*", "propertyValueRead", ", jlong, jshort, jshort, jshort, jshort",
                        () -> p.propertyValueRead(h, DEVICE, s, s, s, s)),
                n("_jobject*", "propertyValueWrite", ", jlong, jshort, jshort, jshort, jshort, _jbyteArray*",
                        () -> p.propertyValueWrite(h, DEVICE, s, s, s, s, b)),
                n("_jobject*", "propertyDescriptionRead", ", jlong, jshort, jshort, jshort",
                        () -> p.propertyDescriptionRead(h, DEVICE, s, s, s)),
                n("_jobject*", "userMemoryRead", ", jlong, jlong, jshort", () -> p.userMemoryRead(h, DEVICE, 1, s)),
                n("_jobject*", "userMemoryWrite", ", jlong, jlong, _jbyteArray*",
                        () -> p.userMemoryWrite(h, DEVICE, 1, b)),
                n("_jobject*", "functionPropertyCommand", ", jlong, jshort, jshort, _jbyteArray*",
                        () -> p.functionPropertyCommand(h, DEVICE, s, s, b)),
                n("_jobject*", "functionPropertyStateRead", ", jlong, jshort, jshort, _jbyteArray*",
                        () -> p.functionPropertyStateRead(h, DEVICE, s, s, b)),
                n("_jobject*", "networkParameterReadDevice", ", jlong, jint, jshort, _jbyteArray*",
                        () -> p.networkParameterReadDevice(h, DEVICE, 1, s, b)),
                n("void", "networkParameterWriteDevice", ", jlong, jint, jshort, _jbyteArray*",
                        () -> { p.networkParameterWriteDevice(h, DEVICE, 1, s, b); return null; }),
                n("_jobject*", "objectIndexRead", ", jlong, jint, jshort, jshort",
                        () -> p.objectIndexRead(h, DEVICE, 1, s, s)),
                n("jlong", "deviceDescriptorType0Read", ", jlong", () -> p.deviceDescriptorType0Read(h, DEVICE)),
                n("_jobject*", "deviceDescriptorType2Read", ", jlong", () -> p.deviceDescriptorType2Read(h, DEVICE)),
                n("void", "restartDeviceType0", ", jlong", () -> { p.restartDeviceType0(h, DEVICE); return null; }),
                n("_jobject*", "restartDeviceType1", ", jlong, jshort, jshort",
                        () -> p.restartDeviceType1(h, DEVICE, s, s)),
                n("jboolean", "readProgMode", ", jlong", () -> p.readProgMode(h, DEVICE)),
                n("void", "switchProgMode", ", jlong, jboolean",
                        () -> { p.switchProgMode(h, DEVICE, true); return null; }),
                n("jint", "readDownloadCounter", ", jlong", () -> p.readDownloadCounter(h, DEVICE)),
                n("jshort", "authorizeRequest", ", jlong, jlong", () -> p.authorizeRequest(h, DEVICE, 1)),
                n("jshort", "keyWrite", ", jlong, jshort, jlong", () -> p.keyWrite(h, DEVICE, s, 1)),
                n("void", "sendLocalisationCommandDevice", ", jlong, jboolean, jboolean, jint",
                        () -> { p.sendLocalisationCommandDevice(h, DEVICE, true, true, 1); return null; }),
                n("void", "connectLocalisationReportEventSignal", "",
                        () -> { p.connectLocalisationReportEventSignal(h); return null; }),
                n("void", "disconnectLocalisationReportEventSignal", "",
                        () -> { p.disconnectLocalisationReportEventSignal(h); return null; }),
                n("_jobject*", "readObjectLink", ", jlong, jshort, jint, jshort",
                        () -> p.readObjectLink(h, DEVICE, s, 1, s)),
                n("jshort", "writeObjectLink", ", jlong, jshort, jboolean, jboolean, jlong, jint, jint",
                        () -> p.writeObjectLink(h, DEVICE, s, true, false, 1, 1, 1)),
                n("_jobject*", "findUnconfiguredDevices", ", jint", () -> p.findUnconfiguredDevices(h, 100))));
        return list;
    }

    @Test
    void everyMethodRefusesHandleZeroAndAHandleWithoutLowWord() throws Throwable {
        DeviceServicesProxy p = new DeviceServicesProxy();
        long mark = sim.mark();
        assertEquals(26, natives(p, 0).size(), "every native but createInstance");
        for (long h : new long[] {0, 1L << 32}) {
            for (Native n : natives(p, h)) {
                assertRaises(DeviceServiceFailedException.class, n.signature + ": " + (h == 0 ? REF_ZERO : NO_ADAPTER),
                        () -> n.call.run());
            }
        }
        assertNothingSent(mark);
    }

    @Test
    void createInstanceRefusesABadSerialPortHandle() {
        DeviceServicesProxy p = new DeviceServicesProxy();
        assertRaises(InstantiationException.class,
                CREATE + ": Null pointer: Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0).",
                () -> p.createInstance(0));
        assertRaises(InstantiationException.class,
                CREATE + ": Null pointer: Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.",
                () -> p.createInstance(1L << 32));
        assertEquals(0, p.getHandle());
    }

    @Test
    void destroyClearsTheFieldAndASecondCreateOverwritesItWithAWarning() throws Exception {
        long first = proxy.getHandle();
        proxy.createInstance(port.getHandle());
        long second = proxy.getHandle();
        assertNotEquals(first, second);
        assertLogged(CREATE + ": Die vorhandene Referenz auf den DeviceServicesJniAdapter wird überschrieben.");
        // The first adapter is Java's to free; both work on the one port.
        device("0/54", "01");
        assertTrue(proxy.readProgMode(first, DEVICE));
        proxy.destroyInstance(first);
        assertEquals(0, proxy.getHandle(), "destroyInstance clears the field whatever handle it was given");
        assertTrue(proxy.readProgMode(second, DEVICE));
        proxy.destroyInstance(second);
        assertRaises(DeviceServiceFailedException.class,
                "void " + EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong): " + REF_ZERO,
                () -> proxy.destroyInstance(proxy.getHandle()));
    }

    @Test
    void destroyWaitsForACallOnAnotherThreadAndLaterCallsAreRefused() throws Exception {
        // The device answers after a while: the read is still running when Java destroys the proxy.
        sim.cmd("device", "ia", "1.1.5", "properties", java.util.Map.of("0/54", "01"), "delay", 0.4);
        CountDownLatch sent = new CountDownLatch(1);
        AtomicReference<Object> outcome = new AtomicReference<>();
        long mark = sim.mark();
        Thread reader = new Thread(() -> {
            try {
                sent.countDown();
                outcome.set(proxy.readProgMode(ref, DEVICE));
            } catch (Throwable t) {
                outcome.set(t);
            }
        });
        reader.start();
        assertTrue(sent.await(5, TimeUnit.SECONDS));
        sim.waitFrames("host", "data", TO_DEVICE, 1, 5, mark);
        proxy.destroyInstance(ref);
        reader.join();
        // The read was let finish: it got its answer instead of meeting a freed adapter.
        assertEquals(Boolean.TRUE, outcome.get());
        assertRaises(DeviceServiceFailedException.class,
                "jboolean " + EXPORT + "readProgMode(JNIEnv*, _jobject*, jlong, jlong): " + REF_ZERO,
                () -> proxy.readProgMode(proxy.getHandle(), DEVICE));
    }

    @Test
    void aFailedCallLeavesNoStateBehind() throws Exception {
        device("0/54", "01");
        silence(0x3D5);
        assertRaises(ResponseTimeoutException.class,
                adapterMessage("jboolean " + ADAPTER + "readProgMode(JNIEnv*, _jobject*, jlong)", "Response Timeout", 8196),
                () -> proxy.readProgMode(ref, DEVICE));
        assertTrue(proxy.readProgMode(ref, DEVICE));
        assertNotNull(proxy.propertyValueRead(ref, DEVICE, (short) 0, (short) 54, (short) 1, (short) 1));
    }
}
