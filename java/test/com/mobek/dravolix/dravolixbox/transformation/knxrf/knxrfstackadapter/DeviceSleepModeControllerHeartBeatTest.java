package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/** The heart-beat cycle with a period of one second: sweeps, answered standby-ons, pings. */
class DeviceSleepModeControllerHeartBeatTest extends SleepModeTestBase {

    /** Per cycle, the targets (last serial octet) of the controller's own frames, in order. */
    static List<List<Integer>> ownFramesPerCycle(long since, int cycles) {
        awaitHost(ANY_HEART_BEAT, cycles, 10 + 2 * cycles, since);
        List<List<Integer>> out = new ArrayList<>();
        List<Integer> current = new ArrayList<>();
        for (String frame : host("11", since)) {
            String[] octets = frame.split(" ");
            if (frame.matches(ANY_HEART_BEAT.replace("..", "[0-9A-F]{2}") + ".*")) {
                out.add(current);
                current = new ArrayList<>();
                if (out.size() == cycles) break;
            } else if (frame.startsWith("11 0A")) {
                current.add(Integer.parseInt(octets[29], 16));
            }
        }
        return out;
    }

    static List<Integer> twice(int... targets) {
        List<Integer> out = new ArrayList<>();
        for (int t : targets) {
            out.add(t);
            out.add(t);
        }
        return out;
    }

    @Test
    void plainDevicesAreServedThreePerCycleInSweeps() throws Exception {
        controller.disableSleepModeAtDevices(ref, Arrays.asList(sleeping(5, false), sleeping(3, false),
                sleeping(1, false), sleeping(4, false), sleeping(2, false)));
        long since = sim.mark();
        controller.startHeartBeat(ref, (short) 1);
        List<List<Integer>> cycles = ownFramesPerCycle(since, 3);
        controller.stopHeartBeat(ref);
        assertEquals(List.of(twice(1, 2, 3), twice(4, 5), twice(1, 2, 3)), cycles);
        assertPcapClean("sweeps");
    }

    @Test
    void exactlyThreeDevicesLeaveTheSecondCycleWithoutFrames() throws Exception {
        controller.disableSleepModeAtDevices(ref, Arrays.asList(sleeping(1, false), sleeping(2, false),
                sleeping(3, false)));
        long since = sim.mark();
        controller.startHeartBeat(ref, (short) 1);
        List<List<Integer>> cycles = ownFramesPerCycle(since, 3);
        controller.stopHeartBeat(ref);
        assertEquals(List.of(twice(1, 2, 3), List.of(), twice(1, 2, 3)), cycles);
    }

    @Test
    void heartBeatDevicesGetTheAnsweredStandbyOnOnceAndOnlyTheirOwnAnswerCounts() throws Exception {
        sim.cmd("foreign", "ia", "1.1.99", "sn", "00 FA 00 00 00 63"); // answers first, from another serial
        sleeper(11, "answer", "echo", "delay", 0.05);
        sleeper(12, "answer", "never");
        controller.disableSleepModeAtDevice(ref, serial(11), 0x110B, (short) 0, true);
        controller.disableSleepModeAtDevice(ref, serial(12), 0x110C, (short) 0, true);
        long since = sim.mark();
        controller.startHeartBeat(ref, (short) 1);
        Call c = recorder.next(10);
        assertEquals("disabled " + Long.toHexString(serial(11)) + " true", c.toString());
        List<List<Integer>> cycles = ownFramesPerCycle(since, 2);
        controller.stopHeartBeat(ref);
        assertEquals(List.of(), recorder.drain(), "the foreign answers never count for device 12");
        assertFalse(controller.has(ref, serial(11), 0));
        assertTrue(controller.has(ref, serial(12), 0));
        assertEquals(1, host(systemBroadcastMatch(serialHex(11), "02"), since).size());
        assertEquals(3, host(systemBroadcastMatch(serialHex(12), "02"), since).size());
        // Attempted once: from the next cycle on, device 12 is served like a plain device.
        assertEquals(List.of(List.of(), twice(12)), cycles);
        assertEquals(4L, ((Number) sim.cmd("device_state", "ia", "1.1.99").get("answered")).longValue());
        assertPcapClean("answered_standby_on");
    }

    @Test
    void pingsReportEachPoweredDeviceOnceAndEmptyTheList() throws Exception {
        sim.cmd("pinged", "ia", address(31), "sn", serialHex(31));
        sim.cmd("pinged", "ia", address(32), "sn", serialHex(32), "from_attempt", 5); // answers the second ping
        sim.cmd("pinged", "ia", address(33), "sn", serialHex(33), "never", true);
        controller.disableSleepModeAtDevices(ref, Arrays.asList(powered(31), powered(32), powered(33)));
        long since = sim.mark();
        controller.startHeartBeat(ref, (short) 1);
        List<Call> calls = recorder.take(3, 30);
        assertEquals(List.of("state " + Long.toHexString(serial(31)) + " true",
                "state " + Long.toHexString(serial(32)) + " true",
                "state " + Long.toHexString(serial(33)) + " false"), calls.stream().map(Call::toString).toList());
        awaitHost(ANY_HEART_BEAT, 2, 10, since);
        controller.stopHeartBeat(ref);
        assertEquals(List.of(), recorder.drain());
        int[] expectedPings = {1, 5, 8};
        for (int i = 0; i < 3; i++) {
            Map<String, Object> s = state(31 + i);
            assertEquals((long) expectedPings[i], ((Number) s.get("pings")).longValue(), "pings of " + (31 + i));
        }
    }

    /** Any request of the kit to 1.1.n (for a permanently powered device: its ping). */
    static String requestTo(int n) {
        return String.format("11 00 .. .. .. .. 11 %02X", n);
    }

    @Test
    void aStopEndsTheCycleAtTheExchangeUnderWayAndStillSendsItsFiveStandbyOffs() throws Exception {
        List<DeviceSleepModeData> listed = new ArrayList<>();
        for (int n = 41; n <= 43; n++) {
            sleeper(n, "answer", "never");
            listed.add(sleeping(n, true));
        }
        for (int n = 44; n <= 46; n++) {
            sim.cmd("pinged", "ia", address(n), "sn", serialHex(n), "never", true);
            listed.add(powered(n));
        }
        controller.disableSleepModeAtDevices(ref, listed);
        long since = sim.mark();
        controller.startHeartBeat(ref, (short) 1);
        // The first device's answered standby-on is under way: its answer never comes.
        awaitHost(systemBroadcastMatch(serialHex(41), "02"), 1, 10, since);
        controller.stopHeartBeat(ref);
        List<String> sent = host("11", since);
        String all = String.join("\n", sent);
        List<String> offs = host(STANDBY_OFF, since);
        assertEquals(5, offs.size(), all);
        assertEquals(offs, sent.subList(sent.size() - 5, sent.size()), "five standby-offs close the stop:\n" + all);
        // The attempt under way, and at most one more that began before the stop was asked.
        assertTrue(sent.size() - 5 <= 2, "the stop waited for more than the exchange under way:\n" + all);
        for (int n = 42; n <= 43; n++)
            assertEquals(List.of(), host(systemBroadcastMatch(serialHex(n), "02"), since), "device " + n + " was not reached");
        for (int n = 44; n <= 46; n++) assertEquals(List.of(), host(requestTo(n), since), "device " + n + " was not pinged");
        assertEquals(List.of(), host(ANY_HEART_BEAT, since), "the cut cycle sends no heart beat");
        assertEquals(List.of(), recorder.drain());
        // Cut short, not attempted: a new heart beat tries the first device again with its answer.
        for (int n = 41; n <= 43; n++) assertTrue(controller.has(ref, serial(n), 0));
    }

    @Test
    void eightStartsAtOnceRunOneHeartBeat() throws Exception {
        int starters = 8;
        for (int round = 0; round < 30; round++) {
            if (round > 0) startController();
            java.util.concurrent.CyclicBarrier together = new java.util.concurrent.CyclicBarrier(starters);
            List<Throwable> failures = new java.util.concurrent.CopyOnWriteArrayList<>();
            long since = sim.mark();
            List<Thread> threads = new ArrayList<>();
            for (int i = 0; i < starters; i++) {
                Thread t = new Thread(() -> {
                    try {
                        together.await();
                        controller.startHeartBeat(ref, (short) 600);
                    } catch (Throwable e) {
                        failures.add(e);
                    }
                });
                t.start();
                threads.add(t);
            }
            for (Thread t : threads) t.join();
            assertEquals(List.of(), failures);
            awaitHost(ANY_HEART_BEAT, 1, 10, since);
            controller.stopHeartBeat(ref);
            // The tear-down waits for every cycle that runs: one thread ran, one first cycle.
            controller.destroyInstance(ref);
            assertEquals(1, host(ANY_HEART_BEAT, since).size(), "round " + round + ": one heart-beat thread, one first cycle");
            assertEquals(5, host(STANDBY_OFF, since).size(), "round " + round);
        }
    }

    /** Runs the call on a Java thread of its own; a failure is kept with those made inside callbacks. */
    Thread onAnotherThread(Recorder.ThrowingRunnable call) {
        Thread t = new Thread(() -> {
            try {
                call.run();
            } catch (Exception e) {
                recorder.insideFailures.add(e);
            }
        });
        t.start();
        return t;
    }

    @Test
    void aStartFromInsideACycleDoesNotWaitForAStopThatWaitsForTheCycle() throws Exception {
        sleeper(51, "answer", "echo");
        controller.disableSleepModeAtDevice(ref, serial(51), 0x1133, (short) 0, true);
        List<Thread> stopper = new java.util.concurrent.CopyOnWriteArrayList<>();
        recorder.inside = () -> {
            stopper.add(onAnotherThread(() -> controller.stopHeartBeat(ref)));
            Thread.sleep(200); // the stop takes the heart beat's lock and waits for this cycle
            controller.startHeartBeat(ref, (short) 9);
        };
        controller.startHeartBeat(ref, (short) 1);
        assertEquals("disabled " + Long.toHexString(serial(51)) + " true", recorder.next(10).toString());
        stopper.get(0).join(30_000);
        assertFalse(stopper.get(0).isAlive(), "the stop and the start inside the cycle waited for each other");
        assertEquals(List.of(), recorder.insideFailures);
        assertFalse(controller.isHeartBeatEnabled(ref), "the start counts as made before the stop");
    }

    @Test
    void aCallbackThatWaitsForAnotherThreadsStartHoldsUpNeitherTheStopNorTheStart() throws Exception {
        sleeper(52, "answer", "echo");
        controller.disableSleepModeAtDevice(ref, serial(52), 0x1134, (short) 0, true);
        List<Thread> stopper = new java.util.concurrent.CopyOnWriteArrayList<>();
        List<String> problems = new java.util.concurrent.CopyOnWriteArrayList<>();
        long since = sim.mark();
        recorder.inside = () -> {
            stopper.add(onAnotherThread(() -> controller.stopHeartBeat(ref)));
            Thread.sleep(200); // the stop has begun and waits for this cycle
            Thread start = onAnotherThread(() -> controller.startHeartBeat(ref, (short) 1));
            start.join(20_000); // the cycle's callback waits for another Java thread's start
            if (start.isAlive()) problems.add("the start waited for the stop that waits for this callback");
            Thread.sleep(300);
            if (!host(ANY_HEART_BEAT, since).isEmpty()) problems.add("a second cycle ran beside the one being stopped");
        };
        controller.startHeartBeat(ref, (short) 1);
        assertEquals("disabled " + Long.toHexString(serial(52)) + " true", recorder.next(40).toString());
        stopper.get(0).join(30_000);
        assertFalse(stopper.get(0).isAlive(), "the stop never ended");
        assertEquals(List.of(), problems);
        assertEquals(List.of(), recorder.insideFailures);
        // The start met the stop under way: it counts as made just before it, so nothing runs on.
        assertFalse(controller.isHeartBeatEnabled(ref));
        assertEquals(List.of(), host(ANY_HEART_BEAT, since), "the cut cycle sends no heart beat, and none followed");
        assertEquals(5, host(STANDBY_OFF, since).size());
    }

    @Test
    void insideItsCallbacksTheHeartBeatCannotBeStoppedNorTheControllerDestroyed() throws Exception {
        sleeper(21, "answer", "echo");
        sleeper(22, "answer", "echo");
        controller.disableSleepModeAtDevice(ref, serial(21), 0x1115, (short) 0, true);
        controller.disableSleepModeAtDevice(ref, serial(22), 0x1116, (short) 0, true);
        recorder.inside = stopAndDestroyInside();
        DeviceSleepModeControllerProxy.Listener thrower = new DeviceSleepModeControllerProxy.Listener() {
            @Override
            public void onDeviceSleepModeDisabled(long serialNumber, boolean withResponse) {
                throw new IllegalStateException("handler failure");
            }
        };
        controller.addListener(thrower);
        controller.startHeartBeat(ref, (short) 1);
        List<Call> calls = recorder.take(2, 10); // the second arrives although the first handler threw
        assertEquals(serial(21), calls.get(0).serial);
        assertEquals(serial(22), calls.get(1).serial);
        assertEquals(4, recorder.insideFailures.size(), recorder.insideFailures.toString());
        for (Throwable t : recorder.insideFailures) assertTrue(t instanceof DeviceSleepModeControllerFailedException, t.toString());
        assertTrue(controller.isHeartBeatEnabled(ref));
        assertTrue(controller.getHandle() != 0);
        assertLogged("void DeviceSleepModeControllerJniAdapter::onDeviceSleepModeDisabled(jlong, bool): "
                + "Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen.");
        recorder.inside = null;
        controller.stopHeartBeat(ref);
        assertFalse(controller.isHeartBeatEnabled(ref));
    }
}
