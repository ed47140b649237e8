package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.adapterMessage;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import org.junit.jupiter.api.Test;

/** Frames counted from the radio, and the table operations on the records. */
class DeviceMonitorTableTest extends DeviceMonitorTestBase {
    static final String GET = "_jobject* DeviceMonitorJniAdapter::get(JNIEnv*, _jobject*, _jobject*)";
    static final String HAS = "jboolean DeviceMonitorJniAdapter::has(JNIEnv*, _jobject*, _jobject*)";
    static final String REMOVE = "void DeviceMonitorJniAdapter::remove(JNIEnv*, _jobject*, _jobject*)";
    static final String NO_ADDRESS = "Null pointer: Keine gültige (Java) ExtendedAddress-Instanz vorhanden.";

    static void assertInfo(DeviceMonitorInfo info, long count, int signal, int rfSignal, int battery, int type) {
        assertEquals(count, info.getIndCount(), "count");
        assertEquals(signal, info.getSignalStrength(), "signal strength");
        assertEquals(rfSignal, info.getRfIntSignalStrength(), "RF interface signal strength");
        assertEquals(battery, info.getBatteryStatus(), "battery");
        assertEquals(type, info.getRfTransmitterType(), "transmitter type");
    }

    @Test
    void framesWithoutAndWithRfInformationMakeOneRecordPerKey() throws Exception {
        DeviceMonitorProxy m = newMonitor(null);
        long h = m.getHandle();
        String sn = "00 FA 10 00 12 05";
        int address = deviceWithSerial(sn);

        send(address, null, 5);
        ExtendedAddress plain = new ExtendedAddress(address, 0);
        assertInfo(awaitCount(m, plain, 5), 5, 0, 0, 0, 0);

        // A system broadcast with RF-Info 0x0E: signal 3, RF interface 0, battery ok, bidirectional.
        systemBroadcasts(address, 0x0E);
        ExtendedAddress withSerial = new ExtendedAddress(address, serial(sn));
        assertInfo(awaitCount(m, withSerial, 1), 1, 3, 0, 1, 0);

        // A frame whose RF information is of another type counts and keeps the RF-Info.
        sim.injectFields("src", address, "dst", 0, "group", true, "system_broadcast", true, "apci", 0x3E1,
                "sn", sn, "rf", java.util.Map.of("info", 0x3F, "addr", sn), "wait", true);
        assertInfo(awaitCount(m, withSerial, 2), 2, 3, 3, 1, 1);
        sim.injectFields("src", address, "dst", 0, "group", true, "system_broadcast", true, "apci", 0x3E1,
                "addinfo", "03 01 55", "wait", true);
        assertInfo(awaitCount(m, plain, 6), 6, 0, 0, 0, 0);
        assertInfo(m.get(h, withSerial), 2, 3, 3, 1, 1);
    }

    @Test
    void confirmationsRequestsAndUndecodableFramesChangeNothing() throws Exception {
        checkPcap(); // the foreign frames below are not dissectable on purpose: check what came before
        DeviceMonitorProxy m = newMonitor(null);
        int address = freshAddress();
        int sentinel = freshAddress();
        sim.injectFields("code", 0x2E, "src", address, "dst", "1/1/1", "group", true, "apci", 0x080, "data", "01");
        sim.injectFields("code", 0x11, "src", address, "dst", "1/1/1", "group", true, "apci", 0x080, "data", "01");
        sim.inject("29 00 BC E0 12", 1);
        sim.inject("29 05 02 08", 1);
        send(sentinel, null, 1);
        awaitCount(m, new ExtendedAddress(sentinel, 0), 1);
        assertEquals(List.of(new ExtendedAddress(sentinel, 0)), m.keys(m.getHandle()));
        sim.cmd("clear");
    }

    @Test
    void keysComeInKeyOrderAndEachFindsItsRecord() throws Exception {
        DeviceMonitorProxy m = newMonitor(null);
        long h = m.getHandle();
        String sn = "00 FA 10 00 00 01";
        int first = deviceWithSerial(sn);
        int second = freshAddress();
        send(second, 0x02, 2);
        systemBroadcasts(first, 0x06, 0x0A, 0x0E);
        send(first, null, 4);
        awaitCount(m, new ExtendedAddress(first, 0), 4);
        awaitCount(m, new ExtendedAddress(first, serial(sn)), 3);

        List<ExtendedAddress> keys = m.keys(h);
        assertEquals(List.of(new ExtendedAddress(first, 0), new ExtendedAddress(first, serial(sn)),
                new ExtendedAddress(second, 0)), keys);
        long[] counts = {4, 3, 2};
        for (int i = 0; i < keys.size(); i++) {
            assertTrue(m.has(h, keys.get(i)));
            assertEquals(counts[i], m.get(h, keys.get(i)).getIndCount(), keys.get(i).toString());
        }
        assertInfo(m.get(h, keys.get(1)), 3, 3, 0, 1, 0);
    }

    @Test
    void getOfAnUnheardDeviceRaisesItsOwnExceptionAndMakesNoRecord() throws Exception {
        DeviceMonitorProxy m = newMonitor(null);
        long h = m.getHandle();
        ExtendedAddress unheard = new ExtendedAddress(0x7F01, 0x00FA10000099L);
        assertRaises(DeviceInfoNonexistentException.class,
                adapterMessage(GET, "zadodeAccess exception: Associated DeviceMonitorInfo not found", 0x1000),
                () -> m.get(h, unheard));
        assertFalse(m.has(h, unheard));
        assertEquals(List.of(), m.keys(h));
    }

    @Test
    void removeAndClearForgetRecordsWhichCountAfreshWhenHeardAgain() throws Exception {
        DeviceMonitorProxy m = newMonitor(null);
        long h = m.getHandle();
        int a = freshAddress();
        int b = freshAddress();
        send(a, null, 2);
        send(b, null, 1);
        ExtendedAddress ka = new ExtendedAddress(a, 0);
        ExtendedAddress kb = new ExtendedAddress(b, 0);
        awaitCount(m, ka, 2);
        awaitCount(m, kb, 1);

        m.remove(h, ka);
        m.remove(h, ka); // a missing key is no error
        assertFalse(m.has(h, ka));
        assertEquals(List.of(kb), m.keys(h));
        send(a, null, 1);
        awaitCount(m, ka, 1);

        m.connectDeviceInfoEventSignal(h, 1000);
        m.clear(h);
        assertEquals(List.of(), m.keys(h));
        // The event registration outlives the clear: a second connect keeps the first period.
        Recorder r = new Recorder();
        m.addListener(r);
        m.disconnectDeviceInfoEventSignal(h);
        m.connectDeviceInfoEventSignal(h, 1);
        send(b, null, 1);
        assertEquals(Event.info(b, 0, 1), r.next(10));
    }

    @Test
    void aNullOrForeignAddressIsRefusedAndTouchesNoRecord() throws Exception {
        DeviceMonitorProxy m = newMonitor(null);
        long h = m.getHandle();
        // A record of key (0, none) would be what a silent fallback reads and removes.
        send(0, null, 1);
        ExtendedAddress zero = new ExtendedAddress(0, 0);
        awaitCount(m, zero, 1);
        ExtendedAddress foreign = new ExtendedAddress() {
            @Override
            public long getSerialNumber() {
                throw new IllegalStateException("unreadable");
            }
        };
        assertRaises(DeviceMonitorFailedException.class, adapterMessage(GET, NO_ADDRESS, 0), () -> m.get(h, null));
        assertRaises(DeviceMonitorFailedException.class, adapterMessage(HAS, NO_ADDRESS, 0), () -> m.has(h, null));
        assertRaises(DeviceMonitorFailedException.class, adapterMessage(REMOVE, NO_ADDRESS, 0), () -> m.remove(h, null));
        assertRaises(DeviceMonitorFailedException.class, adapterMessage(REMOVE,
                "Null pointer: Eine JNI-Exception wurde beim Aufruf der Funktion CallLongMethod geworfen.", 0),
                () -> m.remove(h, foreign));
        assertTrue(m.has(h, zero));
        assertEquals(1, m.get(h, zero).getIndCount());
        assertLogged("DeviceMonitorJniAdapter::convertToExtendedAddress(JNIEnv*, _jobject*): " + NO_ADDRESS);
    }

    @Test
    void wideJavaValuesAreCutToTheKeysWidths() throws Exception {
        DeviceMonitorProxy m = newMonitor(null);
        long h = m.getHandle();
        String sn = "00 FA 10 00 00 07";
        int address = deviceWithSerial(sn);
        systemBroadcasts(address, 0x0E);
        ExtendedAddress key = new ExtendedAddress(address, serial(sn));
        awaitCount(m, key, 1);
        assertTrue(m.has(h, new ExtendedAddress(address | (5L << 32), serial(sn) | (0xABCDL << 48))));
        // Serial number 0 names the record without serial octets, also when only wider bits are set.
        send(address, null, 1);
        assertEquals(1, awaitCount(m, new ExtendedAddress(address, 1L << 48), 1).getIndCount());
    }
}
