package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.Native;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

/** Handle checks, creation, the idle controller and the heart beat's start and stop. */
class DeviceSleepModeControllerFrameTest extends SleepModeTestBase {
    private static final String REF_ZERO =
            "Übergebene Referenz auf den DeviceSleepModeControllerJniAdapter ist ungültig (ref = 0).";
    private static final String NO_ADAPTER = "Keine gültige DeviceSleepModeControllerJniAdapter-Instanz vorhanden.";

    /** Every native method but createInstance, called on the handle h. */
    private static List<Native> natives(DeviceSleepModeControllerProxy p, long h) {
        return Arrays.asList(
                new Native("void " + PREFIX + "destroyInstance(JNIEnv*, _jobject*, jlong)", () -> p.destroyInstance(h)),
                new Native("void " + PREFIX + "startHeartBeat(JNIEnv*, _jobject*, jlong, jshort)",
                        () -> p.startHeartBeat(h, (short) 1)),
                new Native("void " + PREFIX + "stopHeartBeat(JNIEnv*, _jobject*, jlong)", () -> p.stopHeartBeat(h)),
                new Native("jboolean " + PREFIX + "isHeartBeatEnabled(JNIEnv*, _jobject*, jlong)",
                        () -> assertFalse(p.isHeartBeatEnabled(h))),
                new Native("jboolean " + PREFIX + "has(JNIEnv*, _jobject*, jlong, jlong, jlong)",
                        () -> assertFalse(p.has(h, 1, 1))),
                new Native("void " + PREFIX
                        + "disableSleepModeAtDevice(JNIEnv*, _jobject*, jlong, jlong, jlong, jshort, jboolean)",
                        () -> p.disableSleepModeAtDevice(h, 1, 1, (short) 0, false)),
                new Native("void " + PREFIX + "disableSleepModeAtDevices(JNIEnv*, _jobject*, jlong, _jobject*)",
                        () -> p.disableSleepModeAtDevices(h, new ArrayList<>())),
                new Native("void " + PREFIX + "removeDevice(JNIEnv*, _jobject*, jlong, jlong, jlong)",
                        () -> p.removeDevice(h, 1, 1)),
                new Native("void " + PREFIX + "clear(JNIEnv*, _jobject*, jlong)", () -> p.clear(h)),
                new Native("_jobject* " + PREFIX + "cancelDisableSleepModeAtDevices(JNIEnv*, _jobject*, jlong, _jobject*)",
                        () -> assertEquals(null, p.cancelDisableSleepModeAtDevices(h, new ArrayList<>()))),
                new Native("void " + PREFIX + "enableLocalisationModeAtDevices(JNIEnv*, _jobject*, jlong, _jobject*)",
                        () -> p.enableLocalisationModeAtDevices(h, new ArrayList<>())),
                new Native("void " + PREFIX + "disableLocalisationModeAtDevices(JNIEnv*, _jobject*, jlong)",
                        () -> p.disableLocalisationModeAtDevices(h)));
    }

    @Test
    void badHandlesRaiseTheFailureClassOnEveryNative() {
        DeviceSleepModeControllerProxy p = new DeviceSleepModeControllerProxy();
        long[][] cases = {{0L, 0}, {1L << 32, 1}};
        for (long[] c : cases) {
            List<Native> all = natives(p, c[0]);
            assertEquals(12, all.size());
            for (Native n : all) {
                DeviceSleepModeControllerFailedException e =
                        assertThrows(DeviceSleepModeControllerFailedException.class, n.call(), n.signature());
                assertEquals(n.signature() + ": " + (c[1] == 0 ? REF_ZERO : NO_ADAPTER), e.getMessage());
            }
        }
    }

    @Test
    void createInstanceOnSerialPortHandleZeroIsInstantiationException() {
        DeviceSleepModeControllerProxy p = new DeviceSleepModeControllerProxy();
        InstantiationException e = assertThrows(InstantiationException.class, () -> p.createInstance(0));
        assertEquals("void " + PREFIX + "createInstance(JNIEnv*, _jobject*, jlong): Null pointer: "
                + "Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0).", e.getMessage());
        assertEquals(0, p.getHandle());
    }

    @Test
    void anIdleControllerSendsNothingAndItsTearDownNeither() throws Exception {
        long since = sim.mark();
        assertFalse(controller.isHeartBeatEnabled(ref));
        controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
        controller.enableLocalisationModeAtDevices(ref, longs(serial(2)));
        controller.destroyInstance(ref);
        assertEquals(0, controller.getHandle());
        Thread.sleep(300);
        assertEquals(List.of(), host("11", since));
    }

    @Test
    void stopWithoutStartBroadcastsStandbyOffFiveTimes() throws Exception {
        long since = sim.mark();
        controller.stopHeartBeat(ref);
        assertFalse(controller.isHeartBeatEnabled(ref));
        assertEquals(5, awaitHost(STANDBY_OFF, 5, 5, since).size());
        assertEquals(5, host("11", since).size());
        // Destroying a controller whose heart beat is stopped sends nothing more.
        long after = sim.mark();
        controller.destroyInstance(ref);
        Thread.sleep(300);
        assertEquals(List.of(), host("11", after));
        assertPcapClean("standby_off");
    }

    @Test
    void aPeriodOfZeroOrBelowIsRefusedBeforeAnythingHappens() throws Exception {
        long since = sim.mark();
        for (short period : new short[] {0, -1, Short.MIN_VALUE}) {
            DeviceSleepModeControllerFailedException e = assertThrows(DeviceSleepModeControllerFailedException.class,
                    () -> controller.startHeartBeat(ref, period));
            assertTrue(e.getMessage().startsWith(
                    "void DeviceSleepModeControllerJniAdapter::startHeartBeat(JNIEnv*, jshort): "), e.getMessage());
            assertTrue(e.getMessage().endsWith(" ErrorCode (0x2005)\n"), e.getMessage());
            assertFalse(controller.isHeartBeatEnabled(ref));
        }
        Thread.sleep(300);
        assertEquals(List.of(), host("11", since));
    }

    @Test
    void heartBeatRunsAtOnceAndASecondStartChangesOnlyItsByte() throws Exception {
        long since = sim.mark();
        controller.startHeartBeat(ref, (short) 1);
        assertTrue(controller.isHeartBeatEnabled(ref));
        awaitHost(broadcastMatch("04 01 00 00 00"), 1, 5, since);
        long second = sim.mark();
        controller.startHeartBeat(ref, (short) 300); // the pause stays 1 s, the byte becomes 300 & 0xFF
        awaitHost(broadcastMatch("04 2C 00 00 00"), 2, 6, second);
        long stop = sim.mark();
        controller.stopHeartBeat(ref);
        assertFalse(controller.isHeartBeatEnabled(ref));
        assertEquals(5, awaitHost(STANDBY_OFF, 5, 5, stop).size());
        Thread.sleep(1500);
        assertEquals(0, host(ANY_HEART_BEAT, stop).size(), "no heart beat after the stop");
    }

    @Test
    void destroyWhileTheHeartBeatRunsEndsItWithFiveStandbyOffs() throws Exception {
        controller.disableSleepModeAtDevice(ref, serial(7), 0x1107, (short) 0, true); // never answers: no callback
        long start = sim.mark();
        controller.startHeartBeat(ref, (short) 1);
        awaitHost(ANY_HEART_BEAT, 1, 8, start);
        long since = sim.mark();
        controller.destroyInstance(ref);
        assertEquals(0, controller.getHandle());
        assertEquals(5, host(STANDBY_OFF, since).size());
        long after = sim.mark();
        Thread.sleep(1500);
        assertEquals(0, host(ANY_HEART_BEAT, after).size());
        assertEquals(List.of(), recorder.drain());
    }
}
