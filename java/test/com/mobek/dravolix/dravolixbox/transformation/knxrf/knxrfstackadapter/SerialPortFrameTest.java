package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import java.util.LinkedHashMap;
import java.util.Map;
import org.junit.jupiter.api.Test;

/** The native-method frame and the operations that need no transceiver. */
class SerialPortFrameTest {

    interface Call {
        Object run(SerialPortProxy p, long handle) throws Exception;
    }

    /** Every native method with a handle, its signature tail and its failure value. */
    private static Map<String, Object[]> natives() {
        Map<String, Object[]> m = new LinkedHashMap<>();
        m.put("void destroyInstance(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> { p.destroyInstance(h); return null; }, null});
        m.put("void setLogLevel(JNIEnv*, _jobject*, jlong, jint)", new Object[] {(Call) (p, h) -> { p.setLogLevel(h, 6); return null; }, null});
        m.put("void open(JNIEnv*, _jobject*, jlong, _jstring*)", new Object[] {(Call) (p, h) -> { p.open(h, "/dev/null"); return null; }, null});
        m.put("void close(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> { p.close(h); return null; }, null});
        m.put("jboolean isOpen(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.isOpen(h), false});
        m.put("_jstring* getSerialDeviceName(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.getSerialDeviceName(h), null});
        m.put("jint getLayer(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.getLayer(h), -1});
        m.put("void setLayer(JNIEnv*, _jobject*, jlong, jint)", new Object[] {(Call) (p, h) -> { p.setLayer(h, 1); return null; }, null});
        m.put("jint getSupportedLayers(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.getSupportedLayers(h), -1});
        m.put("jint getMaskVersion(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.getMaskVersion(h), -1});
        m.put("_jstring* getMaskVersionString(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.getMaskVersionString(h), null});
        m.put("jint getIndividualAddress(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.getIndividualAddress(h), -1});
        m.put("void setIndividualAddress(JNIEnv*, _jobject*, jlong, jint)", new Object[] {(Call) (p, h) -> { p.setIndividualAddress(h, 1); return null; }, null});
        m.put("jlong getSerialNumber(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.getSerialNumber(h), -1L});
        m.put("void setSerialNumber(JNIEnv*, _jobject*, jlong, jlong)", new Object[] {(Call) (p, h) -> { p.setSerialNumber(h, 1); return null; }, null});
        m.put("jlong getRfDomainAddress(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> p.getRfDomainAddress(h), -1L});
        m.put("void setRfDomainAddress(JNIEnv*, _jobject*, jlong, jlong)", new Object[] {(Call) (p, h) -> { p.setRfDomainAddress(h, 1); return null; }, null});
        m.put("void send(JNIEnv*, _jobject*, jlong, _jbyteArray*)", new Object[] {(Call) (p, h) -> { p.send(h, new byte[] {0x11}); return null; }, null});
        m.put("void startTxThread(JNIEnv*, _jobject*, jlong, jlong)", new Object[] {(Call) (p, h) -> { p.startTxThread(h, 10); return null; }, null});
        m.put("void stopTxThread(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> { p.stopTxThread(h); return null; }, null});
        m.put("void enableSignals(JNIEnv*, _jobject*, jlong, jboolean)", new Object[] {(Call) (p, h) -> { p.enableSignals(h, true); return null; }, null});
        for (String s : new String[] {"connectPacketSignalRx", "disconnectPacketSignalRx", "connectPacketSignalTx",
                "disconnectPacketSignalTx", "connectEventSignal", "disconnectEventSignal"}) {
            m.put("void " + s + "(JNIEnv*, _jobject*, jlong)", new Object[] {(Call) (p, h) -> {
                SerialPortProxy.class.getMethod(s, long.class).invoke(p, h);
                return null;
            }, null});
        }
        return m;
    }

    @Test
    void everyNativeRefusesAnInvalidHandleWithItsFailureValue() throws Exception {
        SerialPortProxy proxy = new SerialPortProxy();
        int checked = 0;
        for (Map.Entry<String, Object[]> e : natives().entrySet()) {
            String[] parts = e.getKey().split(" ", 2);
            String signature = parts[0] + " " + EXPORT + parts[1];
            Call call = (Call) e.getValue()[0];
            Object failureValue = e.getValue()[1];
            for (long handle : new long[] {0L, 1L << 32}) {
                String text = handle == 0
                        ? "Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0)."
                        : "Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.";
                Throwable thrown = null;
                Object result = "not returned";
                try {
                    result = call.run(proxy, handle);
                } catch (java.lang.reflect.InvocationTargetException ite) {
                    thrown = ite.getCause();
                } catch (Exception ex) {
                    thrown = ex;
                }
                assertTrue(thrown instanceof StackAdapterServiceFailedException, e.getKey() + ": " + thrown);
                assertEquals(signature + ": " + text, thrown.getMessage());
                if (!"not returned".equals(result)) assertEquals(failureValue, result, e.getKey());
                checked++;
            }
        }
        assertEquals(2 * 28 - 2, checked); // every native but createInstance
    }

    @Test
    void anAdapterWithoutLineAnswersFromConstantsAndRefusesTheRest() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.created()) {
            long h = f.handle();
            assertNotEquals(0L, h);
            assertFalse(f.proxy.isOpen(h));
            assertEquals("", f.proxy.getSerialDeviceName(h));
            assertEquals(1, f.proxy.getSupportedLayers(h));

            // Nothing has chosen the management protocol yet.
            assertEquals(adapterMessage("jint " + ADAPTER + "getMaskVersion(JNIEnv*, _jobject*)",
                            "The protocol is not supported.: Set a valid protocol, before call the local device manager.", "1004"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.getMaskVersion(h)));
            // The first getLayer chooses it and then meets the closed line.
            assertEquals(adapterMessage("jint " + ADAPTER + "getLayer(JNIEnv*, _jobject*)",
                            "Illegal state: Port is not open", "0"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.getLayer(h)));
            assertEquals(adapterMessage("jint " + ADAPTER + "getMaskVersion(JNIEnv*, _jobject*)",
                            "Illegal state: Port is not open", "0"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.getMaskVersion(h)));
            // A failed setLayer with no layer held leaves none held: the next
            // getLayer asks the transceiver again instead of answering 0.
            assertEquals(adapterMessage("void " + ADAPTER + "setLayer(JNIEnv*, _jobject*, jint)",
                            "Illegal state: Port is not open", "0"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.setLayer(h, 1)));
            assertEquals(adapterMessage("jint " + ADAPTER + "getLayer(JNIEnv*, _jobject*)",
                            "Illegal state: Port is not open", "0"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.getLayer(h)));
            assertEquals(adapterMessage("void " + ADAPTER + "send(JNIEnv*, _jobject*, _jbyteArray*)",
                            "Illegal state: Port is not open", "0"),
                    messageOf(StackAdapterServiceFailedException.class,
                            () -> f.proxy.send(h, bytes("11 00 BC E0 00 00 00 01 01 00 80"))));
            f.proxy.close(h); // closing a closed line does nothing
        }
    }

    @Test
    void invalidJavaArgumentsAreRefusedBeforeAnythingHappens() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.created()) {
            long h = f.handle();
            String send = "void " + ADAPTER + "send(JNIEnv*, _jobject*, _jbyteArray*)";
            assertEquals(adapterMessage(send, "Das übergebene Datenpaket ist ungültig.", "0"),
                    messageOf(IllegalArgumentException.class, () -> f.proxy.send(h, null)));
            assertEquals(adapterMessage(send, "Das übergebene Datenpaket ist ungültig (Datenlänge = 0).", "0"),
                    messageOf(IllegalArgumentException.class, () -> f.proxy.send(h, new byte[0])));
            assertEquals(adapterMessage("void " + ADAPTER + "open(JNIEnv*, _jobject*, _jstring*)",
                            "Der übergebene Gerätename ist ungültig.", "0"),
                    messageOf(IllegalArgumentException.class, () -> f.proxy.open(h, null)));
            assertEquals("", f.proxy.getSerialDeviceName(h));
            assertEquals(adapterMessage("void " + ADAPTER + "startTxThread(JNIEnv*, _jobject*, jlong)",
                            "Die übergebene Pause ist ungültig (pause = -1).", "0"),
                    messageOf(IllegalArgumentException.class, () -> f.proxy.startTxThread(h, 0xFFFFFFFFL)));
            assertTrue(f.recorder.events.isEmpty(), "no port event for refused input");
        }
    }

    @Test
    void aDeviceThatCannotBeOpenedRaisesJavaExceptionAndEvents1And0() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.created()) {
            long h = f.handle();
            f.proxy.connectEventSignal(h);
            Exception e = assertThrows(Exception.class, () -> f.proxy.open(h, "/nonexistent/tty"));
            assertEquals(Exception.class, e.getClass());
            assertTrue(e.getMessage().startsWith("void " + ADAPTER + "open(JNIEnv*, _jobject*, _jstring*): "), e.getMessage());
            f.expectEvents(1L, 0L);
            assertFalse(f.proxy.isOpen(h));
            assertEquals("/nonexistent/tty", f.proxy.getSerialDeviceName(h));
        }
    }

    @Test
    void destroyInstanceClearsTheHandleAndLaterCallsMeetTheHandleCheck() throws Exception {
        SerialPortFixture f = SerialPortFixture.created();
        long h = f.handle();
        f.proxy.destroyInstance(h);
        assertEquals(0L, f.handle());
        assertEquals("jboolean " + EXPORT + "isOpen(JNIEnv*, _jobject*, jlong): "
                        + "Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0).",
                messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.isOpen(f.handle())));
        f.close();
    }

    @Test
    void aSecondCreateInstanceReplacesTheHandleWithoutDestroyingTheFirst() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.created()) {
            long first = f.handle();
            f.proxy.createInstance(3);
            long second = f.handle();
            assertNotEquals(first, second);
            // The first adapter is still alive and usable; Java owns both handles.
            assertFalse(f.proxy.isOpen(first));
            assertEquals(1, f.proxy.getSupportedLayers(first));
            f.proxy.destroyInstance(first);
            assertEquals(0L, f.handle(), "destroyInstance clears the field whatever handle it was given");
            assertFalse(f.proxy.isOpen(second));
            f.proxy.destroyInstance(second);
        }
    }
}
