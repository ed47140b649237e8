package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;

/**
 * The collecting calls: they switch the port's signals on for themselves, so they work while
 * Java has them off, overlapping collectors on one port each get every answer, and afterwards
 * the signals are as Java left them. They find the same from inside a Java callback as from a
 * Java thread, also behind a flood that waits for the callback, and a destroyInstance ends one
 * that waits.
 */
class CollectorSignalsTest extends BroadcastTestBase {
    private static final String SN1 = "00 FA 00 00 00 01";
    private static final String SN2 = "00 FA 00 00 00 02";
    private static final long SN1_LONG = 0x00FA00000001L;
    private static final long SN2_LONG = 0x00FA00000002L;
    private static final String DOA1 = "00 00 BE EF 00 01";
    private static final String DOA2 = "00 00 BE EF 00 02";
    private static final long DOA2_LONG = 0x0000BEEF0002L;
    /** The transceiver's own RF domain address in the simulator's default table. */
    private static final String OWN_DOMAIN = "00 00 DE AD 00 01";
    /** The end of the group telegram that makes the port's listener run a call (1.1.9 to 1/1/7, value 7). */
    private static final String TRIGGER_END = "09 07 02 00 80 07";

    private static List<Long> serials(List<DomainAddressReadServices_Out> list) {
        List<Long> out = new ArrayList<>();
        for (DomainAddressReadServices_Out o : list) out.add(o.getSerialNumber());
        return out;
    }

    @Test
    void overlappingCollectorsWithSignalsOffEachGetEveryAnswerAndLeaveThemOff() throws Exception {
        SerialPortFixture.Recorder rx = new SerialPortFixture.Recorder();
        port.addListener(rx);
        SystemBroadcastServicesProxy second = new SystemBroadcastServicesProxy();
        second.createInstance(port.getHandle());
        try {
            port.connectPacketSignalRx(port.getHandle());
            port.enableSignals(port.getHandle(), false);
            // In programming mode and in the selected range: it answers both reads, 0.6 s after each.
            device(SN1, 0x1105, DOA1, true, "delay", 0.6);

            long mark = sim.mark();
            AtomicReference<Object> first = new AtomicReference<>();
            Thread reader = new Thread(() -> {
                try {
                    first.set(system.domainAddressProgModeRead(s(), 2500));
                } catch (Throwable t) {
                    first.set(t);
                }
            });
            reader.start();
            sim.waitHostCemi("11", 5, mark);
            List<DomainAddressReadServices_Out> selective =
                    second.domainAddressSelectiveRead(second.getHandle(), (short) 1, 0, 0xFFFFFFFFFFFFL, 1500);
            reader.join();
            assertEquals(List.of(0x00FA00000001L, 0x00FA00000001L), serials(selective));
            @SuppressWarnings("unchecked")
            List<DomainAddressReadServices_Out> progMode = (List<DomainAddressReadServices_Out>) first.get();
            assertEquals(List.of(0x00FA00000001L, 0x00FA00000001L), serials(progMode));

            // Signals are off again: this frame reaches no handler; once they are on, the next one does.
            rx.rx.clear();
            sim.injectFields("src", "0x1109", "dst", "1/1/1", "group", true, "apci", 0x080, "data", "01", "wait", true);
            port.enableSignals(port.getHandle(), true);
            sim.injectFields("src", "0x1109", "dst", "1/1/2", "group", true, "apci", 0x080, "data", "02", "wait", true);
            byte[] next = rx.rx.poll(5, java.util.concurrent.TimeUnit.SECONDS);
            while (next != null && SerialPortFixture.isManagement(next)) {
                next = rx.rx.poll(5, java.util.concurrent.TimeUnit.SECONDS);
            }
            org.junit.jupiter.api.Assertions.assertNotNull(next, "no telegram once signals were on");
            String hex = SerialPortFixture.HEX.formatHex(next);
            org.junit.jupiter.api.Assertions.assertTrue(hex.endsWith("09 02 02 00 80 02"), hex);
        } finally {
            port.enableSignals(port.getHandle(), true);
            port.disconnectPacketSignalRx(port.getHandle());
            port.removeListener(rx);
            second.destroyInstance(second.getHandle());
        }
    }

    /** A collecting call, the devices it runs against and what it finds from a Java thread. */
    private record Collecting(String name, Runnable devices, Object found, Callable<Object> call) {}

    /** Two devices in programming mode (and two just powered, two unconfigured), the second answering later. */
    private static void twoAnswering() {
        sim.cmd("pm_clear");
        sim.cmd("rf_clear");
        device(SN1, 0x1105, DOA1, true);
        device(SN2, 0x1106, DOA2, true, "delay", 0.15);
        sim.cmd("rf_just_powered", "sn", SN1, "doa", DOA1, "ia", "1.1.5");
        sim.cmd("rf_just_powered", "sn", SN2, "doa", DOA2, "ia", "1.1.6", "delay", 0.15);
        sim.cmd("rf_unconfigured", "sns", List.of(SN1, SN2), "spacing", 0.15);
    }

    /** One device in programming mode, as a checked programming-mode write needs it. */
    private static void oneInProgrammingMode() {
        sim.cmd("pm_clear");
        device(SN1, 0x1105, DOA1, true);
        device(SN2, 0x1106, DOA2, false);
    }

    /** What a call gave: its result, "written" for a write, or the class of what it raised. */
    private static Object outcome(Callable<Object> call) {
        try {
            return call.call();
        } catch (Throwable t) {
            return t.getClass().getSimpleName() + ": " + t.getMessage();
        }
    }

    /** The outcome of `call` run inside onRxPacket, on the library's signal thread. */
    private static Object fromCallback(Callable<Object> call) throws Exception {
        CompletableFuture<Object> done = new CompletableFuture<>();
        AtomicBoolean started = new AtomicBoolean();
        SerialPortProxy.Listener trigger = new SerialPortProxy.Listener() {
            @Override
            public void onRxPacket(byte[] telegram, long timestampMicros) {
                if (!SerialPortFixture.HEX.formatHex(telegram).endsWith(TRIGGER_END)) return;
                if (started.compareAndSet(false, true)) done.complete(outcome(call));
            }
        };
        port.addListener(trigger);
        try {
            sim.injectFields("src", "0x1109", "dst", "1/1/7", "group", true, "apci", 0x080, "data", "07");
            return done.get(60, TimeUnit.SECONDS);
        } finally {
            port.removeListener(trigger);
        }
    }

    @Test
    void aCollectingCallFindsFromInsideACallbackWhatItFindsFromAJavaThread() throws Exception {
        DeviceServicesProxy devices = new DeviceServicesProxy();
        devices.createInstance(port.getHandle());
        port.connectPacketSignalRx(port.getHandle());
        try {
            List<Collecting> calls = List.of(
                    new Collecting("individualAddressProgModeRead", CollectorSignalsTest::twoAnswering,
                            List.of(0x1105L, 0x1106L), () -> broadcast.individualAddressProgModeRead(b(), 1000)),
                    new Collecting("domainAddressProgModeRead", CollectorSignalsTest::twoAnswering,
                            List.of(SN1_LONG, SN2_LONG), () -> serials(system.domainAddressProgModeRead(s(), 1000))),
                    new Collecting("domainAddressSelectiveRead", CollectorSignalsTest::twoAnswering,
                            List.of(SN1_LONG, SN2_LONG),
                            () -> serials(system.domainAddressSelectiveRead(s(), (short) 1, 0, 0xFFFFFFFFFFFFL, 1000))),
                    new Collecting("findJustPoweredDevices", CollectorSignalsTest::twoAnswering,
                            List.of(SN1_LONG, SN2_LONG), () -> serials(system.findJustPoweredDevices(s(), 1000))),
                    new Collecting("findUnconfiguredDevices", CollectorSignalsTest::twoAnswering,
                            List.of(SN1_LONG, SN2_LONG), () -> devices.findUnconfiguredDevices(devices.getHandle(), 1000)),
                    new Collecting("individualAddressProgModeWrite, checked", CollectorSignalsTest::oneInProgrammingMode,
                            "written", () -> {
                                broadcast.individualAddressProgModeWrite(b(), 0x1109, true, false, 1000);
                                return "written";
                            }),
                    new Collecting("domainAddressProgModeWrite, checked", CollectorSignalsTest::oneInProgrammingMode,
                            "written", () -> {
                                system.domainAddressProgModeWrite(s(), DOA2_LONG, true, false, 1000);
                                return "written";
                            }));
            List<String> differing = new ArrayList<>();
            for (Collecting c : calls) {
                c.devices().run();
                assertEquals(c.found(), outcome(c.call()), c.name() + " from a Java thread");
                c.devices().run();
                Object inCallback = fromCallback(c.call());
                if (!c.found().equals(inCallback)) differing.add(c.name() + " from inside onRxPacket: " + inCallback);
                assertEquals(OWN_DOMAIN, sim.property(0, 82), c.name());
            }
            assertEquals(List.of(), differing);
        } finally {
            port.disconnectPacketSignalRx(port.getHandle());
            if (devices.getHandle() != 0) devices.destroyInstance(devices.getHandle());
            sim.cmd("rf_clear");
        }
    }

    /** The source of the flood's frames, which no other frame of these tests has. */
    private static final int FLOOD_SOURCE = 0x114D;

    /** Counts the L_Data.ind frames from FLOOD_SOURCE. */
    private static final class Counting implements SerialPortProxy.Listener {
        final java.util.concurrent.atomic.AtomicLong count = new java.util.concurrent.atomic.AtomicLong();

        @Override
        public void onRxPacket(byte[] telegram, long timestampMicros) {
            if (telegram.length < 2 || telegram[0] != 0x29) return;
            int src = 2 + (telegram[1] & 0xFF) + 2; // message code, add-info length, add-info, ctrl1, ctrl2
            if (telegram.length < src + 2) return;
            if (((telegram[src] & 0xFF) << 8 | (telegram[src + 1] & 0xFF)) == FLOOD_SOURCE) count.incrementAndGet();
        }

        long waitFor(long n) throws InterruptedException {
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(60);
            while (count.get() < n && System.nanoTime() < deadline) Thread.sleep(20);
            return count.get();
        }
    }

    @Test
    void aCollectingCallInsideACallbackBesideAFloodFindsALateAnswer() throws Exception {
        port.connectPacketSignalRx(port.getHandle());
        Counting flood = new Counting();
        port.addListener(flood);
        try {
            // The answer comes 2.5 s after the read, behind some 7,500 frames of the flood that
            // wait for this very callback to return.
            device(SN1, 0x1105, DOA1, true, "delay", 2.5);
            sim.cmd("stream", "count", 12000, "rate", 3000, "src", "1.1.77");
            Object found = fromCallback(() -> serials(system.domainAddressProgModeRead(s(), 3000)));
            assertEquals(List.of(SN1_LONG), found);
            java.util.Map<String, Object> stats = sim.cmd("stream_wait", "timeout", 120.0);
            long acknowledged = ((Number) stats.get("sent")).longValue()
                    - ((Number) stats.get("given_up_stream")).longValue();
            assertEquals(acknowledged, flood.waitFor(acknowledged), "flood frames the library acknowledged");
        } finally {
            sim.cmd("stream_stop");
            port.removeListener(flood);
            port.disconnectPacketSignalRx(port.getHandle());
        }
    }

    /**
     * A call that waits for answers as long as Java allows, the RF domain address during its wait,
     * the proxy's destroy, and what the call raises then.
     */
    private record Waiting(String name, Callable<Object> call, String domainDuringWait, Callable<Void> destroy,
            String raised) {}

    @Test
    void destroyInstanceEndsACollectingCallInItsWait() throws Exception {
        DeviceServicesProxy devices = new DeviceServicesProxy();
        devices.createInstance(port.getHandle());
        String cancelled = "Operation cancelled";
        List<Waiting> calls = List.of(
                new Waiting("individualAddressProgModeRead",
                        () -> broadcast.individualAddressProgModeRead(b(), Integer.MAX_VALUE), OWN_DOMAIN,
                        () -> { broadcast.destroyInstance(b()); return null; },
                        "BroadcastServiceFailedException: " + adapterMessage("_jobject* BroadcastServicesJniAdapter::"
                                + "individualAddressProgModeRead(JNIEnv*, _jobject*, jlong)", cancelled, "2003")),
                new Waiting("findJustPoweredDevices",
                        () -> system.findJustPoweredDevices(s(), Integer.MAX_VALUE), OWN_DOMAIN,
                        () -> { system.destroyInstance(s()); return null; },
                        "SystemBroadcastServiceFailedException: " + adapterMessage("_jobject* "
                                + "SystemBroadcastServicesJniAdapter::findJustPoweredDevices(JNIEnv*, _jobject*, int)",
                                cancelled, "2003")),
                new Waiting("findUnconfiguredDevices",
                        () -> devices.findUnconfiguredDevices(devices.getHandle(), Integer.MAX_VALUE),
                        "00 00 00 00 00 00",
                        () -> { devices.destroyInstance(devices.getHandle()); return null; },
                        "DeviceServiceFailedException: " + adapterMessage("_jobject* DeviceServicesJniAdapter::"
                                + "findUnconfiguredDevices(JNIEnv*, _jobject*, jint)", cancelled, "2003").replace(
                                ")\n", ") = ServicesErrorCodes::OperationCancelled\n")));
        try {
            for (Waiting c : calls) {
                long mark = sim.mark();
                CompletableFuture<Object> done = new CompletableFuture<>();
                Thread caller = new Thread(() -> done.complete(outcome(c.call())), c.name());
                caller.start();
                sim.waitHostCemi("11", 10, mark);
                // The request is out and the wait is Java's longest: only the destroy can end the call.
                assertEquals(false, done.isDone(), c.name());
                assertEquals(c.domainDuringWait(), sim.property(0, 82), c.name());
                c.destroy().call();
                assertEquals(c.raised(), done.get(60, TimeUnit.SECONDS), c.name());
                caller.join();
                assertEquals(OWN_DOMAIN, sim.property(0, 82), c.name() + ": the RF domain address is restored");
            }
        } finally {
            if (devices.getHandle() != 0) devices.destroyInstance(devices.getHandle());
        }
    }
}
