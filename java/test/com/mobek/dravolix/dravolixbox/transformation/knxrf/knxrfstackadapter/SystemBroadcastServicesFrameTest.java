package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.Native;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The native frame of the system-broadcast proxy: handle checks, creation and destruction. */
class SystemBroadcastServicesFrameTest extends BroadcastTestBase {
    private static final String REF_ZERO =
            "Übergebene Referenz auf den SystemBroadcastServicesJniAdapter ist ungültig (ref = 0).";
    private static final String NO_ADAPTER = "Keine gültige SystemBroadcastServicesJniAdapter-Instanz vorhanden.";

    /** Every native method but createInstance, called on the handle h. */
    private static List<Native> natives(SystemBroadcastServicesProxy p, long h) {
        return List.of(
                new Native("void " + SBSP + "destroyInstance(JNIEnv*, _jobject*, jlong)", () -> p.destroyInstance(h)),
                new Native("_jobject* " + SBSP + "domainAddressProgModeRead(JNIEnv*, _jobject*, jlong, jint)",
                        () -> assertNull(p.domainAddressProgModeRead(h, 10))),
                new Native("void " + SBSP
                        + "domainAddressProgModeWrite(JNIEnv*, _jobject*, jlong, jlong, jboolean, jboolean, jint)",
                        () -> p.domainAddressProgModeWrite(h, 1, true, true, 10)),
                new Native("_jobject* " + SBSP + "domainAddressSerialNumberRead(JNIEnv*, _jobject*, jlong, jlong)",
                        () -> assertNull(p.domainAddressSerialNumberRead(h, 5))),
                new Native("void " + SBSP
                        + "domainAddressSerialNumberWrite(JNIEnv*, _jobject*, jlong, jlong, jlong, jboolean)",
                        () -> p.domainAddressSerialNumberWrite(h, 5, 1, true)),
                new Native("_jobject* " + SBSP
                        + "domainAddressSelectiveRead(JNIEnv*, _jobject*, jlong, jshort, jlong, jlong, jint)",
                        () -> assertNull(p.domainAddressSelectiveRead(h, (short) 1, 0, 1, 10))),
                new Native("_jobject* " + SBSP + "findJustPoweredDevices(JNIEnv*, _jobject*, jlong, jint)",
                        () -> assertNull(p.findJustPoweredDevices(h, 10))),
                new Native("_jobject* " + SBSP
                        + "networkParameterRead(JNIEnv*, _jobject*, jlong, jint, jshort, _jbyteArray*)",
                        () -> assertNull(p.networkParameterRead(h, 18, (short) 60, new byte[] {1}))),
                new Native("_jobject* " + SBSP
                        + "networkParameterWrite(JNIEnv*, _jobject*, jlong, jint, jshort, _jbyteArray*)",
                        () -> assertNull(p.networkParameterWrite(h, 18, (short) 60, new byte[] {1}))));
    }

    @Test
    void everyMethodRefusesHandleZeroAndAHandleWithoutLowWordAndSendsNothing() throws Exception {
        SystemBroadcastServicesProxy p = new SystemBroadcastServicesProxy();
        assertHandleChecks(h -> natives(p, h), SystemBroadcastServiceFailedException.class, REF_ZERO, NO_ADAPTER);
    }

    @Test
    void createInstanceRefusesABadSerialPortHandleAndDestroyZeroesTheField() throws Exception {
        String create = "void " + SBSP + "createInstance(JNIEnv*, _jobject*, jlong)";
        SystemBroadcastServicesProxy p = new SystemBroadcastServicesProxy();
        assertRaises(InstantiationException.class,
                create + ": Null pointer: Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0).",
                () -> p.createInstance(0));
        assertEquals(0, p.getHandle());
        p.createInstance(port.getHandle());
        p.destroyInstance(p.getHandle());
        assertEquals(0, p.getHandle());
        assertRaises(SystemBroadcastServiceFailedException.class,
                "_jobject* " + SBSP + "findJustPoweredDevices(JNIEnv*, _jobject*, jlong, jint): " + REF_ZERO,
                () -> p.findJustPoweredDevices(p.getHandle(), 10));
    }
}
