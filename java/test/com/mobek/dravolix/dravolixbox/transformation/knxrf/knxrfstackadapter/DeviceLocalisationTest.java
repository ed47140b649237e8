package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import org.junit.jupiter.api.Test;

/**
 * Localisation commands, and localisation reports relayed to Java while the report is connected:
 * delivery, exceptions thrown by the Java callback, disconnecting and destroying, also from inside
 * the callback.
 */
class DeviceLocalisationTest extends DeviceServicesTestBase {
    static final String SEND = "void " + ADAPTER
            + "sendLocalisationCommandDevice(JNIEnv*, _jobject*, jlong, jboolean, jboolean, jint)";
    static final String CONNECT = "void " + ADAPTER + "connectLocalisationReportEventSignal(JNIEnv*, _jobject*)";
    static final String CALLBACK = "void " + ADAPTER + "onLocalisationReport(short unsigned int, short unsigned int)";
    /** Localisation mode on and off, by broadcast. */
    static final String MODE_ON = "11 00 9C E0 00 00 00 00 05 03 E4 00 12 3C 01";
    static final String MODE_OFF = "11 00 9C E0 00 00 00 00 05 03 E4 00 12 3C 00";

    /** Records the reports of one proxy; an optional action runs inside the callback first. */
    static final class Reports implements DeviceServicesProxy.Listener {
        final BlockingQueue<List<Long>> seen = new LinkedBlockingQueue<>();
        volatile Runnable inside;

        @Override
        public void onLocalisationReport(long individualAddress, int channel) {
            Runnable action = inside;
            try {
                if (action != null) action.run();
            } finally {
                seen.add(List.of(individualAddress, (long) channel));
            }
        }

        List<Long> next() throws InterruptedException {
            List<Long> r = seen.poll(10, TimeUnit.SECONDS);
            if (r == null) throw new AssertionError("no localisation report within 10 s");
            return r;
        }
    }

    /** A localisation report from the device: object type 18, property 61, test info (any, channel). */
    static void report(String from, int channel) {
        sim.injectFields("src", from, "dst", 0, "group", true, "apci", 0x3DB,
                "data", String.format("00 12 3D 7F %02X %02X", channel >> 8, channel & 0xFF), "wait", true);
    }

    @Test
    void commandSendsTheNarrowedFlagsAndChannel() throws Exception {
        long mark = sim.mark();
        proxy.sendLocalisationCommandDevice(ref, 0x10000 + DEVICE, true, false, 0x10000 + 0x2345);
        assertSent(mark, TO_DEVICE + " 07 03 E4 00 12 3E 02 23 45");
        assertRaises(DeviceServiceFailedException.class, invalidInput(SEND, "input.IndividualAddress"),
                () -> proxy.sendLocalisationCommandDevice(ref, 0x10000, true, true, 1));
        sim.ldataCon("negative", 1, 0);
        assertRaises(DeviceServiceFailedException.class, adapterMessage(SEND, "Negative L_DATA_Con", 8196),
                () -> proxy.sendLocalisationCommandDevice(ref, DEVICE, false, true, 1));
    }

    @Test
    void reportsReachJavaUntilDisconnectAndAThrowingCallbackDoesNotStopThem() throws Exception {
        Reports reports = new Reports();
        proxy.addListener(reports);
        long mark = sim.mark();
        proxy.connectLocalisationReportEventSignal(ref);
        sim.waitFrames("host", "data", MODE_ON, 1, 5, mark);
        proxy.connectLocalisationReportEventSignal(ref); // a second connect changes nothing
        assertLogged(CONNECT + ": LocalisationReport-Instanz existiert bereits!");

        report("1.1.5", 0x0203);
        assertEquals(List.of(4357L, 515L), reports.next());
        reports.inside = () -> {
            throw new IllegalStateException("listener fails");
        };
        report("1.1.5", 0xFFFF);
        assertEquals(List.of(4357L, 65535L), reports.next());
        assertLogged(CALLBACK + ": Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen.");
        reports.inside = null;
        report("1.1.6", 1);
        assertEquals(List.of(0x1106L, 1L), reports.next());

        mark = sim.mark();
        proxy.disconnectLocalisationReportEventSignal(ref);
        assertSent(mark, MODE_OFF, MODE_OFF); // disconnect, then the report's destruction
        proxy.disconnectLocalisationReportEventSignal(ref); // nothing connected: no effect
        report("1.1.5", 7);
        assertNoMoreReports(reports);
    }

    @Test
    void destroyWhileConnectedSwitchesOffAndEndsTheCallbacks() throws Exception {
        Reports reports = new Reports();
        proxy.addListener(reports);
        long on = sim.mark();
        proxy.connectLocalisationReportEventSignal(ref);
        sim.waitFrames("host", "data", MODE_ON, 1, 5, on); // switched on by its own thread
        report("1.1.5", 1);
        reports.next();
        long mark = sim.mark();
        proxy.destroyInstance(ref);
        assertSent(mark, MODE_OFF, MODE_OFF);
        report("1.1.5", 2);
        assertNoMoreReports(reports);
    }

    @Test
    void disconnectFromInsideTheCallbackNeitherWaitsForItselfNorLetsMoreThrough() throws Exception {
        Reports reports = new Reports();
        proxy.addListener(reports);
        BlockingQueue<Object> outcome = new LinkedBlockingQueue<>();
        reports.inside = () -> {
            try {
                proxy.disconnectLocalisationReportEventSignal(ref);
                outcome.add("disconnected");
            } catch (Throwable t) {
                outcome.add(t);
            }
        };
        proxy.connectLocalisationReportEventSignal(ref);
        long mark = sim.mark();
        report("1.1.5", 1);
        assertEquals(List.of(4357L, 1L), reports.next());
        assertEquals("disconnected", outcome.poll(10, TimeUnit.SECONDS));
        assertTrue(sim.hostCemi(MODE_OFF, mark).size() >= 1);
        reports.inside = null;
        report("1.1.5", 2);
        assertNoMoreReports(reports);
    }

    @Test
    void destroyFromInsideTheCallbackIsRefusedAndTheProxyStaysUsable() throws Exception {
        Reports reports = new Reports();
        proxy.addListener(reports);
        BlockingQueue<Object> outcome = new LinkedBlockingQueue<>();
        reports.inside = () -> {
            try {
                proxy.destroyInstance(ref);
                outcome.add("destroyed");
            } catch (Throwable t) {
                outcome.add(t);
            }
        };
        proxy.connectLocalisationReportEventSignal(ref);
        report("1.1.5", 1);
        reports.next();
        Object result = outcome.poll(10, TimeUnit.SECONDS);
        assertTrue(result instanceof DeviceServiceFailedException, String.valueOf(result));
        assertEquals("void " + EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong): Der DeviceServicesJniAdapter "
                + "kann nicht aus einem Callback-Thread heraus zerstört werden.", ((Throwable) result).getMessage());
        assertEquals(ref, proxy.getHandle());
        reports.inside = null;
        report("1.1.5", 2);
        assertEquals(List.of(4357L, 2L), reports.next());
    }

    @Test
    void aFailedSwitchOffKeepsTheReportOnDisconnectButNotOnDestroy() throws Exception {
        Reports reports = new Reports();
        proxy.addListener(reports);
        proxy.connectLocalisationReportEventSignal(ref);
        report("1.1.5", 1);
        reports.next();
        // The switch-off of the disconnect and that of the tear-down are refused.
        sim.cmd("ldata_con", "mode", "negative", "match", MODE_OFF, "count", 2);
        assertRaises(DeviceServiceFailedException.class,
                adapterMessage("void " + ADAPTER + "disconnectLocalisationReportEventSignal(JNIEnv*, _jobject*)",
                        "Negative L_DATA_Con", 8196),
                () -> proxy.disconnectLocalisationReportEventSignal(ref));
        // The report stays and listens.
        report("1.1.5", 2);
        assertEquals(List.of(4357L, 2L), reports.next());
        // The tear-down ends it all the same and logs the failure.
        proxy.destroyInstance(ref);
        assertLogged("void " + ADAPTER + "endLocalisationReport(): Negative L_DATA_Con");
        report("1.1.5", 3);
        assertNoMoreReports(reports);
    }

    /** A way of ending a connected report: a disconnect, then the destroy; or the destroy alone. */
    private record Stop(String name, boolean disconnectFirst) {}

    @Test
    void withTheTransmitThreadAStopQueuesItsSwitchOffsAndWaitsForNone() throws Exception {
        // A minute before each frame: neither the stop nor its switch-offs may wait for it.
        for (Stop stop : List.of(new Stop("disconnect, then destroy", true), new Stop("destroy", false))) {
            DeviceServicesProxy p = new DeviceServicesProxy();
            p.createInstance(port.getHandle());
            long h = p.getHandle();
            long mark = sim.mark();
            port.startTxThread(port.getHandle(), 60000);
            CompletableFuture<Void> stopped = null;
            try {
                p.connectLocalisationReportEventSignal(h);
                stopped = CompletableFuture.runAsync(() -> {
                    try {
                        if (stop.disconnectFirst()) p.disconnectLocalisationReportEventSignal(h);
                        p.destroyInstance(h);
                    } catch (Exception e) {
                        throw new IllegalStateException(e);
                    }
                });
                try {
                    stopped.get(20, TimeUnit.SECONDS);
                } catch (TimeoutException e) {
                    fail(stop.name() + ": the stop waited for the transmit thread");
                }
            } finally {
                port.stopTxThread(port.getHandle());
                if (stopped != null) stopped.handle((r, t) -> null).get();
                if (p.getHandle() != 0) p.destroyInstance(p.getHandle());
            }
            // Then at the thread's pace: the switch-on, if the renewal came before the stop, and
            // the two switch-offs, each once.
            sendQueued(MODE_OFF, 2, mark);
            List<String> sent = sentSince(mark);
            if (!sent.isEmpty() && sent.get(0).equals(MODE_ON)) sent = sent.subList(1, sent.size());
            assertEquals(List.of(MODE_OFF, MODE_OFF), sent, stop.name());
        }
    }

    @Test
    void aReportWaitingOutItsPortsTransmitPauseHoldsUpNoReportOnAnotherPort() throws Exception {
        // This port sends a frame a minute: its report's switch-on waits in its transmit queue.
        long mark = sim.mark();
        port.startTxThread(port.getHandle(), 60000);
        SerialPortProxy otherPort = new SerialPortProxy();
        DeviceServicesProxy there = new DeviceServicesProxy();
        try (SimulatedTransceiver otherSim = SimulatedTransceiver.start()) {
            try {
                proxy.connectLocalisationReportEventSignal(ref);
                otherPort.createInstance(6);
                otherPort.open(otherPort.getHandle(), otherSim.slavePath());
                there.createInstance(otherPort.getHandle());
                long otherMark = otherSim.mark();
                there.connectLocalisationReportEventSignal(there.getHandle());
                // The other port's report switches on at once, not behind this port's pause.
                otherSim.waitFrames("host", "data", MODE_ON, 1, 20, otherMark);
            } finally {
                port.stopTxThread(port.getHandle());
                if (there.getHandle() != 0) there.destroyInstance(there.getHandle());
                if (otherPort.getHandle() != 0) otherPort.destroyInstance(otherPort.getHandle());
            }
        }
        sendQueued(MODE_ON, 1, mark);
    }

    /** Sends what the stopped transmit thread left queued, without pause, up to {@code count} frames {@code last}. */
    private static void sendQueued(String last, int count, long mark) throws Exception {
        port.startTxThread(port.getHandle(), 0);
        try {
            sim.waitFrames("host", "data", last, count, 10, mark);
        } finally {
            port.stopTxThread(port.getHandle());
        }
    }

    /** More device-services proxies on one port than the library once had renewal threads. */
    static final int MANY = 20;

    /** Proxies beside the test's own, each with its reports recorded; destroyed by {@link #destroyAll}. */
    private static List<DeviceServicesProxy> createProxies(int count, List<Reports> reports) throws Exception {
        List<DeviceServicesProxy> proxies = new ArrayList<>();
        for (int i = 0; i < count; i++) {
            DeviceServicesProxy p = new DeviceServicesProxy();
            Reports r = new Reports();
            p.addListener(r);
            p.createInstance(port.getHandle());
            proxies.add(p);
            reports.add(r);
        }
        return proxies;
    }

    private static void destroyAll(List<DeviceServicesProxy> proxies) throws Exception {
        for (DeviceServicesProxy p : proxies)
            if (p.getHandle() != 0) p.destroyInstance(p.getHandle());
    }

    @Test
    void manyReportsEachSwitchOnAndHearReports() throws Exception {
        List<Reports> reports = new ArrayList<>();
        List<DeviceServicesProxy> proxies = createProxies(MANY, reports);
        try {
            long mark = sim.mark();
            for (DeviceServicesProxy p : proxies) p.connectLocalisationReportEventSignal(p.getHandle());
            sim.waitFrames("host", "data", MODE_ON, MANY, 20, mark); // one switch-on each
            report("1.1.5", 0x0102);
            for (Reports r : reports) assertEquals(List.of(4357L, 258L), r.next());
        } finally {
            destroyAll(proxies);
        }
    }

    @Test
    void aConnectThatFailedLeavesNothingBehindSoARetryListens() throws Exception {
        // The renewal thread cannot be started (no other report runs, so this connect starts it):
        // the connect fails and leaves nothing behind, and a retry must listen, not find a leftover.
        Reports reports = new Reports();
        proxy.addListener(reports);
        long mark = sim.mark();
        RenewalThreadStarts.failNext(1);
        try {
            assertRaises(DeviceServiceFailedException.class, adapterMessage(CONNECT,
                    "System exception: Cannot start the localisation renewal thread: Resource temporarily unavailable",
                    0), () -> proxy.connectLocalisationReportEventSignal(ref));
        } finally {
            RenewalThreadStarts.failNext(0);
        }
        assertNothingSent(mark);
        assertNoMoreReports(reports);

        mark = sim.mark();
        proxy.connectLocalisationReportEventSignal(ref);
        sim.waitFrames("host", "data", MODE_ON, 1, 5, mark);
        report("1.1.5", 0x0304);
        assertEquals(List.of(4357L, 772L), reports.next());
    }

    /** No report arrives after a sentinel: a second proxy, connected now, sees the report the first must not. */
    private void assertNoMoreReports(Reports reports) throws Exception {
        DeviceServicesProxy sentinel = new DeviceServicesProxy();
        Reports sentinelReports = new Reports();
        sentinel.addListener(sentinelReports);
        sentinel.createInstance(port.getHandle());
        try {
            sentinel.connectLocalisationReportEventSignal(sentinel.getHandle());
            report("1.1.7", 9);
            // Reports sent before may still be on their way on the signal thread: they come first.
            while (!sentinelReports.next().equals(List.of(0x1107L, 9L))) {
                // skip
            }
            assertNull(reports.seen.poll(), "a report reached the disconnected proxy");
        } finally {
            sentinel.destroyInstance(sentinel.getHandle());
        }
    }
}
