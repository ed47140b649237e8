package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The controller beside the port's transmit thread with a pause, as a gateway keeps its radio's
 * duty cycle: a stop or a tear-down waits for no pause, a request it takes back never goes out,
 * and what Java hears of a burst or a localisation report is what went on the line.
 */
class DeviceSleepModeControllerPacedTest extends SleepModeTestBase {
    /** The transmit thread's pause between two telegrams. */
    static final long PAUSE = 2000;
    /** A pause no bound of these tests comes near: a call that waits it out fails the bound. */
    static final long LONG_PAUSE = 60_000;
    /** How long an ending may take at most: far above one exchange, far below the long pause. */
    static final long BOUND_SECONDS = 20;

    /**
     * The burst builds its frame from the transceiver's serial number and address, which the port
     * reads once through its own queue: read before any test paces the queue.
     */
    @BeforeAll
    static void knowTheTransceiver() throws Exception {
        port.getSerialNumber(port.getHandle());
        port.getIndividualAddress(port.getHandle());
    }

    /** A group write of 1 to 1/2/n from the transceiver's address: another sender's telegram. */
    static String groupWrite(int n) {
        return String.format("11 00 BC E0 11 FE 0A %02X 01 00 81", n);
    }

    /** Sends a telegram through the port on a thread of its own, as another Java sender would. */
    static void sendAside(String telegram) {
        Thread t = new Thread(() -> {
            try {
                port.send(port.getHandle(), SerialPortFixture.bytes(telegram));
            } catch (Exception e) {
                // behind the pause its confirmation may come too late for the call: not the test's concern
            }
        });
        t.setDaemon(true);
        t.start();
    }

    /** Sends a telegram and waits until it is on the line: the transmit thread pauses from now on. */
    static void justTransmitted(int n) {
        long since = sim.mark();
        sendAside(groupWrite(n));
        awaitHost(groupWrite(n), 1, 10, since);
    }

    /** Lets everything still queued go out: the thread restarts without a pause, then a last telegram follows. */
    static void drainTransmitQueue() throws Exception {
        port.stopTxThread(port.getHandle());
        port.startTxThread(port.getHandle(), 0);
        port.send(port.getHandle(), SerialPortFixture.bytes(groupWrite(9)));
    }

    /** Runs the call on a thread of its own; the latch opens once it has returned. */
    static CountDownLatch aside(Recorder.ThrowingRunnable call) {
        CountDownLatch returned = new CountDownLatch(1);
        Thread t = new Thread(() -> {
            try {
                call.run();
            } catch (Exception e) {
                throw new IllegalStateException(e);
            } finally {
                returned.countDown();
            }
        });
        t.setDaemon(true);
        t.start();
        return returned;
    }

    /** A way to end the heart beat, and the request of the cycle that waits in the queue meanwhile. */
    record StopCase(String name, String queued, Recorder.ThrowingRunnable register, boolean destroy) {}

    @Test
    void aStopGivesUpTheCyclesQueuedRequestAndQueuesItsFiveStandbyOffsOnce() throws Exception {
        List<StopCase> cases = List.of(
                new StopCase("stop during the heart-beat telegram", ANY_HEART_BEAT, () -> {}, false),
                new StopCase("stop during an answered standby-on", systemBroadcastMatch(serialHex(62), "02"), () -> {
                    sleeper(62, "answer", "never");
                    controller.disableSleepModeAtDevice(ref, serial(62), 0x113E, (short) 0, true);
                }, false),
                new StopCase("tear-down during the own frames", ownFrame(serialHex(61)),
                        () -> controller.disableSleepModeAtDevice(ref, serial(61), 0x113D, (short) 0, false), true));
        for (StopCase c : cases) {
            if (controller.getHandle() == 0) startController();
            c.register().run();
            port.startTxThread(port.getHandle(), PAUSE);
            try {
                long since = sim.mark();
                justTransmitted(1);
                controller.startHeartBeat(ref, (short) 600);
                Thread.sleep(300); // the cycle's first request now waits for the thread's next turn
                if (c.destroy()) controller.destroyInstance(ref);
                else controller.stopHeartBeat(ref);
                int offsWhenReturned = host(STANDBY_OFF, since).size();
                drainTransmitQueue();
                String all = String.join("\n", host("11", since));
                assertTrue(offsWhenReturned < 5, c.name() + ": the stop waited for its broadcasts to go out:\n" + all);
                assertEquals(5, host(STANDBY_OFF, since).size(), c.name() + ": each standby-off queued once:\n" + all);
                assertEquals(List.of(), host(c.queued(), since), c.name() + ": the request given up went out:\n" + all);
                assertEquals(List.of(), recorder.drain(), c.name());
            } finally {
                port.stopTxThread(port.getHandle());
            }
        }
    }

    @Test
    void onANeverOpenedPortAStopAndATearDownWaitForNoPause() throws Exception {
        for (boolean destroy : new boolean[] {false, true}) {
            SerialPortProxy unopened = new SerialPortProxy();
            unopened.createInstance(6);
            DeviceSleepModeControllerProxy beside = new DeviceSleepModeControllerProxy();
            CountDownLatch returned = null;
            try {
                unopened.startTxThread(unopened.getHandle(), LONG_PAUSE);
                beside.createInstance(unopened.getHandle());
                beside.startHeartBeat(beside.getHandle(), (short) 600);
                Thread.sleep(300); // the cycle's heart-beat telegram waits in the queue
                long handle = beside.getHandle();
                returned = aside(() -> {
                    if (destroy) beside.destroyInstance(handle);
                    else beside.stopHeartBeat(handle);
                });
                assertTrue(returned.await(BOUND_SECONDS, TimeUnit.SECONDS),
                        (destroy ? "the tear-down" : "the stop") + " waited for the transmit thread's pause");
            } finally {
                // Ends what still waits for the thread's turn.
                unopened.stopTxThread(unopened.getHandle());
                if (returned != null) returned.await(60, TimeUnit.SECONDS);
                if (beside.getHandle() != 0) beside.destroyInstance(beside.getHandle());
                unopened.destroyInstance(unopened.getHandle());
            }
        }
    }

    @Test
    void aTearDownDuringJavasWaitForHeartBeatSendTakesItsRequestBackAndTheSendFails() throws Exception {
        sleeper(71);
        controller.enableLocalisationModeAtDevices(ref, longs(serial(71)));
        heard(71);
        assertEquals("report " + Long.toHexString(serial(71)) + " false", recorder.next(5).toString());
        long handle = ref;
        port.startTxThread(port.getHandle(), LONG_PAUSE); // its first turn comes after the pause
        CountDownLatch disabled = null;
        try {
            long since = sim.mark();
            disabled = aside(() -> controller.disableLocalisationModeAtDevices(handle));
            Thread.sleep(300); // its wait-for-heart-beat request waits for the thread's next turn
            CountDownLatch destroyed = aside(() -> controller.destroyInstance(handle));
            assertTrue(destroyed.await(BOUND_SECONDS, TimeUnit.SECONDS), "the tear-down waited out the pause");
            assertTrue(disabled.await(BOUND_SECONDS, TimeUnit.SECONDS), "the call waited out the pause");
            drainTransmitQueue();
            String all = String.join("\n", host("11", since));
            assertEquals(List.of(), host(systemBroadcastMatch(serialHex(71), "03"), since),
                    "the request taken back went out:\n" + all);
            assertLogged("bool DeviceSleepModeControllerJniAdapter::sendSystemBroadcastWaitForHeartBeat("
                    + "VectorSerialNumber): Operation cancelled");
        } finally {
            port.stopTxThread(port.getHandle());
            if (disabled != null) disabled.await(60, TimeUnit.SECONDS);
        }
    }

    /** Device n listed for localisation (on a new controller if need be); the thread's first turn is a long pause away. */
    void listedBehindTheLongPause(int n) throws Exception {
        if (controller.getHandle() == 0) startController();
        sleeper(n);
        controller.enableLocalisationModeAtDevices(ref, longs(serial(n)));
        port.startTxThread(port.getHandle(), LONG_PAUSE);
    }

    @Test
    void theLocalisationTelegramIsQueuedOnceAndJavaIsToldOfWhatGoesOut() throws Exception {
        // The report comes while the pause runs; or the tear-down comes 0.3 s after the device was heard.
        for (boolean tearDown : new boolean[] {false, true}) {
            String where = tearDown ? "tear-down after the device was heard" : "report";
            listedBehindTheLongPause(72);
            long handle = ref;
            try {
                long since = sim.mark();
                heard(72); // its localisation telegram waits for the thread's next turn
                List<Call> told = new ArrayList<>();
                if (tearDown) Thread.sleep(300);
                else told.add(recorder.next(BOUND_SECONDS)); // the signal thread waits for no pause
                CountDownLatch destroyed = aside(() -> controller.destroyInstance(handle));
                assertTrue(destroyed.await(BOUND_SECONDS, TimeUnit.SECONDS), where + ": the tear-down waited out the pause");
                told.addAll(recorder.drain());
                drainTransmitQueue();
                String all = String.join("\n", host("11", since));
                assertEquals(told.isEmpty() ? List.of() : List.of("report " + Long.toHexString(serial(72)) + " false"),
                        told.stream().map(Call::toString).toList(), where);
                assertEquals(told.size(), host(DeviceSleepModeControllerReceiveTest.LOCALISATION_ON, since).size(),
                        where + ": Java was told of another number of telegrams than went out:\n" + all);
            } finally {
                port.stopTxThread(port.getHandle());
            }
        }
    }

    @Test
    void aBurstFrameGivenUpBehindThePauseNeverGoesOutLater() throws Exception {
        // The burst ends by itself, or the tear-down ends it.
        for (boolean tearDown : new boolean[] {false, true}) {
            String where = tearDown ? "tear-down during the burst" : "burst";
            if (controller.getHandle() == 0) startController();
            sleeper(1);
            controller.disableSleepModeAtDevice(ref, serial(1), 0x1101, (short) 0, false);
            port.startTxThread(port.getHandle(), PAUSE);
            try {
                long since = sim.mark();
                justTransmitted(1);
                sendAside(groupWrite(2)); // the thread's next turn, in a pause
                heard(1); // the burst's frames wait behind the pause and that telegram
                if (tearDown) {
                    Thread.sleep(300); // the burst's first frame is queued
                    controller.destroyInstance(ref);
                } else {
                    signalThreadPassed(); // the burst has ended
                }
                long ended = sim.mark();
                List<Call> told = recorder.drain();
                drainTransmitQueue();
                String all = String.join("\n", host("11", since));
                assertEquals(List.of(), host(ownFrame(serialHex(1)), ended),
                        where + ": a frame the burst gave up went out after it:\n" + all);
                if (told.isEmpty()) {
                    if (!tearDown) assertTrue(controller.has(ref, serial(1), 0), "nothing went out: the device stays registered");
                    assertEquals(List.of(), host(ownFrame(serialHex(1)), since),
                            where + ": Java heard nothing, yet a frame went out:\n" + all);
                } else {
                    assertEquals(List.of("disabled " + Long.toHexString(serial(1)) + " false"),
                            told.stream().map(Call::toString).toList(), where);
                    assertFalse(host(ownFrame(serialHex(1)), since).isEmpty(), where + ":\n" + all);
                }
            } finally {
                port.stopTxThread(port.getHandle());
            }
        }
    }
}
