package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import org.junit.jupiter.api.Test;

/** The frame of the eleven natives: handle checks, createInstance's refusals, destroyInstance. */
class DeviceMonitorProxyFrameTest extends DeviceMonitorTestBase {

    interface NativeCall {
        Object call(DeviceMonitorProxy p, long handle) throws Exception;
    }

    static final class Row {
        final String signature;
        final NativeCall call;
        final Object failureValue;

        Row(String signature, Object failureValue, NativeCall call) {
            this.signature = signature;
            this.call = call;
            this.failureValue = failureValue;
        }
    }

    static final ExtendedAddress ANY = new ExtendedAddress(0x1101, 0);

    static final List<Row> ROWS = List.of(
            new Row("void " + EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong)", null,
                    (p, h) -> { p.destroyInstance(h); return null; }),
            new Row("void " + EXPORT + "registerBatteryStatusChangedEvent(JNIEnv*, _jobject*, jlong, jlong, jbyte)", null,
                    (p, h) -> { p.registerBatteryStatusChangedEvent(h, 1, (byte) 1); return null; }),
            new Row("void " + EXPORT + "unregisterBatteryStatusChangedEvent(JNIEnv*, _jobject*, jlong, jlong)", null,
                    (p, h) -> { p.unregisterBatteryStatusChangedEvent(h, 1); return null; }),
            new Row("void " + EXPORT + "connectDeviceInfoEventSignal(JNIEnv*, _jobject*, jlong, jint)", null,
                    (p, h) -> { p.connectDeviceInfoEventSignal(h, 1); return null; }),
            new Row("void " + EXPORT + "disconnectDeviceInfoEventSignal(JNIEnv*, _jobject*, jlong)", null,
                    (p, h) -> { p.disconnectDeviceInfoEventSignal(h); return null; }),
            new Row("_jobject* " + EXPORT + "get(JNIEnv*, _jobject*, jlong, _jobject*)", null,
                    (p, h) -> p.get(h, ANY)),
            new Row("_jobject* " + EXPORT + "keys(JNIEnv*, _jobject*, jlong)", null, (p, h) -> p.keys(h)),
            new Row("jboolean " + EXPORT + "has(JNIEnv*, _jobject*, jlong, _jobject*)", false, (p, h) -> p.has(h, ANY)),
            new Row("void " + EXPORT + "remove(JNIEnv*, _jobject*, jlong, _jobject*)", null,
                    (p, h) -> { p.remove(h, ANY); return null; }),
            new Row("void " + EXPORT + "clear(JNIEnv*, _jobject*, jlong)", null, (p, h) -> { p.clear(h); return null; }));

    @Test
    void handleZeroAndAHandleWithoutItsLowHalfAreRefusedByEveryNative() {
        DeviceMonitorProxy proxy = new DeviceMonitorProxy();
        for (Row row : ROWS) {
            assertRaises(DeviceMonitorFailedException.class,
                    row.signature + ": Übergebene Referenz auf den DeviceMonitorJniAdapter ist ungültig (ref = 0).",
                    () -> row.call.call(proxy, 0));
            assertRaises(DeviceMonitorFailedException.class,
                    row.signature + ": Keine gültige DeviceMonitorJniAdapter-Instanz vorhanden.",
                    () -> row.call.call(proxy, 1L << 32));
        }
        assertEquals(0, proxy.getHandle());
    }

    @Test
    void createInstanceRefusesAMissingSerialPortOrTemplateAndLeavesNoHandle() throws Exception {
        String sig = "void " + EXPORT + "createInstance(JNIEnv*, _jobject*, jlong, _jobject*, _jobject*)";
        DeviceMonitorProxy proxy = new DeviceMonitorProxy();
        for (long handle : new long[] {0, 1L << 32}) {
            assertRaises(InstantiationException.class,
                    sig + ": Null pointer: Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.",
                    () -> proxy.createInstance(handle, new ExtendedAddress(), new DeviceMonitorInfo()));
        }
        String noAdapter = sig + ": Null pointer: Keine gültige DeviceMonitorJniAdapter-Instanz vorhanden.";
        assertRaises(InstantiationException.class, noAdapter,
                () -> proxy.createInstance(port.getHandle(), null, new DeviceMonitorInfo()));
        assertRaises(InstantiationException.class, noAdapter,
                () -> proxy.createInstance(port.getHandle(), new ExtendedAddress(), null));
        assertEquals(0, proxy.getHandle());
        assertLogged("bool DeviceMonitorJniAdapter::createHelperInstances(JNIEnv*, _jobject*, _jobject*, _jobject*): "
                + "Null pointer: Keine gültige (Java) ExtendedAddress-Instanz vorhanden.");
    }

    @Test
    void aMonitorOnAnUnopenedPortWorksAndDestroyInstanceZeroesTheHandle() throws Exception {
        SerialPortProxy closed = new SerialPortProxy();
        closed.createInstance(6);
        try {
            DeviceMonitorProxy m = new DeviceMonitorProxy();
            m.createInstance(closed.getHandle(), new ExtendedAddress(), new DeviceMonitorInfo());
            long handle = m.getHandle();
            assertTrue(handle != 0);
            assertEquals(List.of(), m.keys(handle));
            assertFalse(m.has(handle, ANY));
            m.connectDeviceInfoEventSignal(handle, 2);
            m.registerBatteryStatusChangedEvent(handle, 0x00FA10000001L, (byte) 1);
            m.destroyInstance(handle);
            assertEquals(0, m.getHandle());
            assertRaises(DeviceMonitorFailedException.class, "void " + EXPORT + "clear(JNIEnv*, _jobject*, jlong)"
                    + ": Übergebene Referenz auf den DeviceMonitorJniAdapter ist ungültig (ref = 0).",
                    () -> m.clear(m.getHandle()));
            assertLogged("virtual DeviceMonitorJniAdapter::~DeviceMonitorJniAdapter(): DeviceMonitor-Instanz gelöscht.");
        } finally {
            closed.destroyInstance(closed.getHandle());
        }
    }

    @Test
    void aSecondCreateInstanceOverwritesTheHandleWithAWarning() throws Exception {
        DeviceMonitorProxy m = newMonitor(null);
        long first = m.getHandle();
        m.createInstance(port.getHandle(), new ExtendedAddress(), new DeviceMonitorInfo());
        long second = m.getHandle();
        assertTrue(second != 0 && second != first);
        assertLogged(": Die vorhandene Referenz auf den DeviceMonitorJniAdapter wird überschrieben.");
        // Both adapters are whole; the first is freed through its handle.
        assertTrue(m.keys(first) != null);
        m.destroyInstance(first);
        assertEquals(0, m.getHandle());
        m.destroyInstance(second);
    }
}
