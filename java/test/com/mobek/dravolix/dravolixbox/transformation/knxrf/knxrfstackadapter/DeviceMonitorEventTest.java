package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.adapterMessage;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;

/** Device-info and battery-status events from frames of the simulated devices. */
class DeviceMonitorEventTest extends DeviceMonitorTestBase {
    static final String CONNECT = "void DeviceMonitorJniAdapter::connectDeviceInfoEventSignal(JNIEnv*, _jobject*, jint)";
    static final int OK = 0x0E;   // signal 3, battery ok, bidirectional
    static final int WEAK = 0x0C; // signal 3, battery weak

    @Test
    void deviceInfoComesEveryNthFrameOfEachRecord() throws Exception {
        Recorder r = new Recorder();
        DeviceMonitorProxy m = newMonitor(r);
        int a = freshAddress();
        int b = freshAddress();
        int sentinel = freshAddress();
        m.connectDeviceInfoEventSignal(m.getHandle(), 3);
        for (int i = 0; i < 9; i++) {
            send(a, null, 1);
            send(b, null, 1);
        }
        send(sentinel, null, 3);
        List<Event> seen = r.untilSentinel(sentinel);
        List<Event> expected = new ArrayList<>();
        for (long count : new long[] {3, 6, 9}) {
            expected.add(Event.info(a, 0, count));
            expected.add(Event.info(b, 0, count));
        }
        assertEquals(expected, seen);
    }

    @Test
    void aSecondConnectKeepsTheFirstPeriodUntilADisconnect() throws Exception {
        Recorder r = new Recorder();
        DeviceMonitorProxy m = newMonitor(r);
        long h = m.getHandle();
        int a = freshAddress();
        m.connectDeviceInfoEventSignal(h, 5);
        m.connectDeviceInfoEventSignal(h, 2);
        send(a, null, 5);
        assertEquals(Event.info(a, 0, 5), r.next(10));
        m.disconnectDeviceInfoEventSignal(h);
        m.connectDeviceInfoEventSignal(h, 2);
        send(a, null, 1);
        assertEquals(Event.info(a, 0, 6), r.next(10));
    }

    @Test
    void periodZeroGivesNoDeviceInfoWhileBatteryEventsWorkAndANegativePeriodIsRefused() throws Exception {
        Recorder r = new Recorder();
        DeviceMonitorProxy m = newMonitor(r);
        long h = m.getHandle();
        String sn = "00 FA 10 00 17 01";
        int a = deviceWithSerial(sn);
        assertRaises(DeviceMonitorFailedException.class,
                adapterMessage(CONNECT, "Invalid input parameter: Die Periode darf nicht negativ sein.", 8197),
                () -> m.connectDeviceInfoEventSignal(h, -1));
        m.connectDeviceInfoEventSignal(h, 0);
        m.registerBatteryStatusChangedEvent(h, serial(sn), (byte) 1);
        systemBroadcasts(a, OK, OK, WEAK);
        assertEquals(Event.battery(serial(sn), 0), r.next(10));
        // The refused period changed nothing: after a disconnect a period of 1 delivers at once.
        m.disconnectDeviceInfoEventSignal(h);
        m.connectDeviceInfoEventSignal(h, 1);
        systemBroadcasts(a, WEAK);
        assertEquals(Event.info(a, serial(sn), 4), r.next(10));
        assertEquals(0, r.events.size());
    }

    @Test
    void batteryEventsReportEachChangeOfTheWatchedBit() throws Exception {
        Recorder r = new Recorder();
        DeviceMonitorProxy m = newMonitor(r);
        long h = m.getHandle();
        int sentinel = freshAddress();
        String sn = "00 FA 10 00 17 02";
        int a = deviceWithSerial(sn);
        m.registerBatteryStatusChangedEvent(h, serial(sn), (byte) 1);
        m.registerBatteryStatusChangedEvent(h, serial(sn), (byte) 0); // the first status stays
        systemBroadcasts(a, WEAK, WEAK, OK);
        // Frames without serial octets never report a battery.
        groupWrites(a, WEAK, OK);
        awaitCount(m, new ExtendedAddress(a, 0), 2);
        m.connectDeviceInfoEventSignal(h, 1);
        send(sentinel, null, 1);
        assertEquals(List.of(Event.battery(serial(sn), 0), Event.battery(serial(sn), 1)), r.untilSentinel(sentinel));

        // Unregistered: no more battery events; the monitor keeps counting.
        m.disconnectDeviceInfoEventSignal(h);
        m.unregisterBatteryStatusChangedEvent(h, serial(sn));
        m.unregisterBatteryStatusChangedEvent(h, 0x00FA1000FFFFL); // never registered: no error
        systemBroadcasts(a, WEAK);
        awaitCount(m, new ExtendedAddress(a, serial(sn)), 4);
        m.connectDeviceInfoEventSignal(h, 1);
        send(sentinel, null, 1);
        assertEquals(List.of(), r.untilSentinel(sentinel));
    }

    @Test
    void aStatusOtherThanZeroOrOneDiffersFromTheFirstReport() throws Exception {
        Recorder r = new Recorder();
        DeviceMonitorProxy m = newMonitor(r);
        String sn = "00 FA 10 00 17 03";
        int a = deviceWithSerial(sn);
        m.registerBatteryStatusChangedEvent(m.getHandle(), serial(sn), (byte) 0xFF);
        systemBroadcasts(a, OK, OK);
        assertEquals(Event.battery(serial(sn), 1), r.next(10));
        // The event came with the first frame: both must be counted before the
        // info event is switched on, or the second one would report at count 2.
        awaitCount(m, new ExtendedAddress(a, serial(sn)), 2);
        m.connectDeviceInfoEventSignal(m.getHandle(), 2);
        systemBroadcasts(a, OK, OK);
        assertEquals(Event.info(a, serial(sn), 4), r.next(10));
        assertEquals(0, r.events.size());
    }

    @Test
    void bothDueInOneFrameGiveDeviceInfoFirstAndAThrowingHandlerKeepsTheBatteryEvent() throws Exception {
        Recorder r = new Recorder();
        DeviceMonitorProxy m = newMonitor(r);
        long h = m.getHandle();
        String sn = "00 FA 10 00 17 04";
        int a = deviceWithSerial(sn);
        m.connectDeviceInfoEventSignal(h, 1);
        m.registerBatteryStatusChangedEvent(h, serial(sn), (byte) 1);
        systemBroadcasts(a, WEAK);
        assertEquals(List.of(Event.info(a, serial(sn), 1), Event.battery(serial(sn), 0)), r.take(2));

        r.onInfo = () -> {
            throw new IllegalStateException("handler fails");
        };
        systemBroadcasts(a, OK);
        assertEquals(List.of(Event.info(a, serial(sn), 2), Event.battery(serial(sn), 1)), r.take(2));
        assertLogged(ON_DEVICE_INFO + ": Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen.");
    }

    @Test
    void handlersMayCallTheProxyButNotDestroyIt() throws Exception {
        Recorder r = new Recorder();
        DeviceMonitorProxy m = newMonitor(r);
        long h = m.getHandle();
        String sn = "00 FA 10 00 17 05";
        int a = deviceWithSerial(sn);
        AtomicReference<Object> inside = new AtomicReference<>();
        AtomicReference<String> refused = new AtomicReference<>();
        r.onInfo = () -> {
            try {
                m.registerBatteryStatusChangedEvent(h, serial(sn), (byte) 1);
                inside.set(m.get(h, new ExtendedAddress(a, serial(sn))));
                m.keys(h);
                m.destroyInstance(h);
            } catch (DeviceMonitorFailedException e) {
                refused.set(e.getMessage());
            }
        };
        m.connectDeviceInfoEventSignal(h, 1);
        systemBroadcasts(a, OK);
        assertEquals(Event.info(a, serial(sn), 1), r.next(10));
        assertNotNull(inside.get());
        assertEquals(1, ((DeviceMonitorInfo) inside.get()).getIndCount());
        assertEquals("void " + EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong): Der DeviceMonitorJniAdapter "
                + "kann nicht aus einem Callback-Thread heraus zerstört werden.", refused.get());
        assertEquals(h, m.getHandle());
        // Nothing changed: the battery registration made inside the handler works.
        r.onInfo = null;
        systemBroadcasts(a, WEAK);
        assertEquals(List.of(Event.info(a, serial(sn), 2), Event.battery(serial(sn), 0)), r.take(2));
    }

    @Test
    void destroyInstanceDuringABurstLetsNoLaterEventThrough() throws Exception {
        Recorder r = new Recorder();
        DeviceMonitorProxy busy = newMonitor(r);
        Recorder sentinelRecorder = new Recorder();
        DeviceMonitorProxy witness = newMonitor(sentinelRecorder);
        long h = busy.getHandle();
        int sentinel = freshAddress();
        String sn = "00 FA 10 00 17 06";
        int a = deviceWithSerial(sn);
        busy.connectDeviceInfoEventSignal(h, 1);
        busy.registerBatteryStatusChangedEvent(h, serial(sn), (byte) 1);
        witness.connectDeviceInfoEventSignal(witness.getHandle(), 1000000);
        witness.disconnectDeviceInfoEventSignal(witness.getHandle());

        List<Integer> infos = new ArrayList<>();
        for (int i = 0; i < 2000; i++) infos.add(i % 2 == 0 ? WEAK : OK);
        sim.cmd("device_send", "ia", a, "dst", 0, "group", true, "system_broadcast", true, "apci", 0x3E1,
                "rf_infos", infos, "burst", true);
        r.next(10); // the burst is being delivered
        busy.destroyInstance(h);
        assertEquals(0, busy.getHandle());
        int delivered = r.events.size();

        witness.connectDeviceInfoEventSignal(witness.getHandle(), 1);
        sim.flush(30);
        send(sentinel, null, 1);
        for (;;) {
            Event e = sentinelRecorder.next(30);
            if (e.address == sentinel) break;
        }
        assertEquals(delivered, r.events.size(), "an event reached Java after destroyInstance returned");
        assertTrue(witness.has(witness.getHandle(), new ExtendedAddress(a, serial(sn))));
    }
}
