package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/** The receive path: catching registered devices, and the localisation mode. */
class DeviceSleepModeControllerReceiveTest extends SleepModeTestBase {
    /** The localisation-mode broadcast: interface object type 18, property 60, value 1. */
    static final String LOCALISATION_ON = "11 00 .. .. .. .. 00 00 05 03 E4 00 12 3C 01";

    @Test
    void aHeardDeviceGetsFiveFramesAndJavaHearsFalse() throws Exception {
        sleeper(1);
        controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
        long since = sim.mark();
        heard(1);
        Call c = recorder.next(5);
        assertEquals("disabled", c.kind);
        assertEquals(serial(1), c.serial);
        assertFalse(c.flag);
        List<String> sent = host("11", since);
        assertEquals(5, sent.size(), sent.toString());
        for (String s : sent) assertEquals(ownFrame(serialHex(1)), s);
        assertFalse(controller.has(ref, serial(1), 0));
        assertEquals(5, heardBy(1).size());
        assertEquals(Boolean.TRUE, state(1).get("awake"));
        // Heard again: no longer registered, nothing more.
        heard(1);
        controller.disableSleepModeAtDevice(ref, serial(2), 0x1102, (short) 0, false);
        sleeper(2);
        heard(2); // sentinel
        assertEquals(serial(2), recorder.next(5).serial);
        assertEquals(List.of(), recorder.drain());
        assertPcapClean("caught");
    }

    @Test
    void insideTheReceivePathsCallbackTheHeartBeatCannotBeStoppedNorTheControllerDestroyed() throws Exception {
        sleeper(1);
        controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
        recorder.inside = stopAndDestroyInside();
        long since = sim.mark();
        heard(1);
        recorder.next(5);
        assertEquals(2, recorder.insideFailures.size(), recorder.insideFailures.toString());
        for (Throwable t : recorder.insideFailures) assertTrue(t instanceof DeviceSleepModeControllerFailedException, t.toString());
        assertTrue(controller.getHandle() != 0);
        assertEquals(List.of(), host(STANDBY_OFF, since), "the refused stop sent nothing");
        recorder.inside = null;
        assertFalse(controller.has(ref, serial(1), 0)); // the controller goes on working
    }

    @Test
    void onlyASystemBroadcastWithRfInformationNamesADevice() throws Exception {
        sleeper(1);
        controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
        long since = sim.mark();
        heard(1, "system_broadcast", false);          // a group telegram: no serial number
        heard(1, "rf", false);                        // no RF information
        heard(1, "code", 0x2E);                       // an L_Data.con
        heard(1, "rf", Map.of("addr", serialHex(1)), "system_broadcast", false); // domain field, not a serial
        assertTrue(controller.has(ref, serial(1), 0));
        heard(1); // the real one
        assertEquals("disabled", recorder.next(5).kind);
        assertEquals(5, host("11", since).size());
        assertEquals(List.of(), recorder.drain());
    }

    @Test
    void aFirstSendThatFailsKeepsTheDeviceRegisteredAndSilent() throws Exception {
        sleeper(1);
        controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
        sim.cmd("ldata_con", "mode", "negative", "match", "11 0A", "count", 1);
        heard(1);
        Thread.sleep(500);
        assertTrue(controller.has(ref, serial(1), 0), "nothing went out: the device stays registered");
        assertEquals(List.of(), recorder.drain());
        heard(1); // the next telegram is answered
        assertEquals("disabled", recorder.next(5).kind);
        assertFalse(controller.has(ref, serial(1), 0));
    }

    /** The controller's own frames to device n. */
    static String ownFrames(int n) {
        return ownFrame(serialHex(n));
    }

    /** Runs the body with the port's transmit thread running, or not. */
    static void withTransmitThread(boolean on, Recorder.ThrowingRunnable body) throws Exception {
        if (on) port.startTxThread(port.getHandle(), 0);
        try {
            body.run();
        } finally {
            if (on) port.stopTxThread(port.getHandle());
        }
    }

    @Test
    void aBurstWhoseFirstFrameIsRefusedAnswersNobodyWithOrWithoutTheTransmitThread() throws Exception {
        for (boolean txThread : new boolean[] {false, true}) {
            withTransmitThread(txThread, () -> {
                sleeper(1);
                controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
                sim.cmd("ldata_con", "mode", "negative", "match", "11 0A", "count", 1);
                long since = sim.mark();
                heard(1);
                signalThreadPassed();
                String where = "transmit thread " + (txThread ? "on" : "off");
                assertEquals(List.of(), recorder.drain(), where + ": the refused frame answered nobody");
                assertTrue(controller.has(ref, serial(1), 0), where + ": the device stays registered");
                assertEquals(1, host(ownFrames(1), since).size(), where + ": the burst ends at the refusal");
                heard(1); // the next telegram is answered
                assertEquals("disabled " + Long.toHexString(serial(1)) + " false", recorder.next(10).toString(), where);
                assertFalse(controller.has(ref, serial(1), 0), where);
                assertEquals(6, host(ownFrames(1), since).size(), where);
            });
        }
    }

    /** What Java does while the receive path's burst to device 1 waits for a confirmation that never comes. */
    private void removalDuringAFailedBurst(Recorder.ThrowingRunnable removal) throws Exception {
        sleeper(1);
        controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
        // Through the transmit thread the burst waits for the frame's own confirmation: the
        // removal comes while it waits.
        withTransmitThread(true, () -> {
            sim.cmd("ldata_con", "mode", "none", "match", "11 0A", "count", 1);
            long since = sim.mark();
            heard(1);
            awaitHost(ownFrames(1), 1, 10, since);
            removal.run();
            signalThreadPassed();
        });
    }

    @Test
    void aRemovalFromJavaDuringAFailedBurstStands() throws Exception {
        String[] kinds = {"removeDevice", "clear", "cancelDisableSleepModeAtDevices"};
        for (String kind : kinds) {
            removalDuringAFailedBurst(() -> {
                switch (kind) {
                    case "removeDevice" -> controller.removeDevice(ref, serial(1), 0);
                    case "clear" -> controller.clear(ref);
                    default -> controller.cancelDisableSleepModeAtDevices(ref, List.of(sleeping(1, false)));
                }
            });
            assertFalse(controller.has(ref, serial(1), 0), kind + ": the removal stands");
            long since = sim.mark();
            heard(1);
            signalThreadPassed();
            assertEquals(List.of(), host(ownFrames(1), since), kind + ": a removed device gets no frames");
            assertEquals(List.of(), recorder.drain(), kind);
        }
    }

    @Test
    void aDevicePutBackAfterAFailedBurstIsServedAgain() throws Exception {
        // Another device's removal finds the registry empty meanwhile and takes the receive slot.
        removalDuringAFailedBurst(() -> controller.removeDevice(ref, serial(9), 0));
        assertTrue(controller.has(ref, serial(1), 0), "not removed by Java: put back");
        long since = sim.mark();
        heard(1);
        assertEquals("disabled " + Long.toHexString(serial(1)) + " false", recorder.next(10).toString());
        assertEquals(5, host(ownFrames(1), since).size());
        assertFalse(controller.has(ref, serial(1), 0));
    }

    @Test
    void localisationSendsOneBroadcastAndOneReportPerDevice() throws Exception {
        sleeper(1);
        sleeper(2);
        controller.enableLocalisationModeAtDevices(ref, longs(serial(1), serial(2) | (0x7FFFL << 48)));
        controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
        long since = sim.mark();
        heard(1);
        assertEquals("report " + Long.toHexString(serial(1)) + " false", recorder.next(5).toString());
        heard(1); // served already: now the registry catches it
        Call caught = recorder.next(5);
        assertEquals("disabled", caught.kind);
        heard(2);
        heard(2);
        assertEquals("report " + Long.toHexString(serial(2)) + " false", recorder.next(5).toString());
        heard(1); // sentinel
        Thread.sleep(300);
        assertEquals(List.of(), recorder.drain());
        assertEquals(2, host(LOCALISATION_ON, since).size());
        controller.disableLocalisationModeAtDevices(ref);
    }

    @Test
    void disableSendsWaitForHeartBeatToServedDevicesInAscendingOrder() throws Exception {
        for (int n : new int[] {3, 1, 2}) sleeper(n);
        controller.enableLocalisationModeAtDevices(ref, longs(serial(3), serial(1), serial(2)));
        heard(3);
        heard(1);
        assertEquals(List.of("report " + Long.toHexString(serial(3)) + " false",
                "report " + Long.toHexString(serial(1)) + " false"), recorder.take(2, 5).stream().map(Call::toString).toList());
        long since = sim.mark();
        controller.disableLocalisationModeAtDevices(ref);
        List<String> sent = host("11 00", since);
        assertEquals(List.of(), new ArrayList<>(sent.subList(0, 0)));
        List<String> waits = host("11 00 .. .. .. .. 00 00 0F 03 E4 C3 51 48", since);
        assertEquals(2, waits.size(), waits.toString());
        assertTrue(waits.get(0).matches(".*" + serialHex(1) + " 03 00 00 00 00$"), waits.get(0));
        assertTrue(waits.get(1).matches(".*" + serialHex(3) + " 03 00 00 00 00$"), waits.get(1));
        // Off again: the list is empty, nothing is sent.
        long again = sim.mark();
        controller.disableLocalisationModeAtDevices(ref);
        assertEquals(List.of(), host("11", again));
        assertPcapClean("wait_for_heart_beat");
    }

    @Test
    void switchingLocalisationFromItsReportIsRefusedAndTheNextReportArrives() throws Exception {
        sleeper(1);
        sleeper(2);
        controller.enableLocalisationModeAtDevices(ref, longs(serial(1), serial(2)));
        recorder.inside = () -> controller.disableLocalisationModeAtDevices(ref);
        heard(1);
        recorder.next(5);
        assertEquals(1, recorder.insideFailures.size());
        assertTrue(recorder.insideFailures.get(0) instanceof DeviceSleepModeControllerFailedException);
        // A handler that throws: logged, cleared, and the next report still arrives.
        recorder.inside = null;
        DeviceSleepModeControllerProxy.Listener thrower = new DeviceSleepModeControllerProxy.Listener() {
            @Override
            public void onLocalisationReport(long serialNumber) {
                throw new IllegalStateException("handler failure");
            }
        };
        controller.addListener(thrower);
        heard(2);
        recorder.next(5);
        assertLogged("void DeviceSleepModeControllerJniAdapter::onLocalisationReport(VectorSerialNumber): "
                + "Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen.");
        controller.removeListener(thrower);
        controller.disableLocalisationModeAtDevices(ref);
        controller.enableLocalisationModeAtDevices(ref, longs(serial(2)));
        heard(2); // served afresh after the disable: reported again
        assertEquals(serial(2), recorder.next(5).serial);
        controller.disableLocalisationModeAtDevices(ref);
    }
}
