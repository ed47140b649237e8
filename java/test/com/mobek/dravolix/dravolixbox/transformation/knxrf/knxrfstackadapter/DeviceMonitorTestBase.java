package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;

/**
 * Device monitors on a serial port opened on the simulated transceiver, with a recorder of
 * their events. The simulator and the port serve every test of a class; each test makes the
 * monitors it needs ({@link #newMonitor}), which are destroyed after it.
 */
abstract class DeviceMonitorTestBase {
    static final String EXPORT = "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceMonitorProxy_";
    static final String FAILED = DeviceMonitorFailedException.class.getName();
    static final String ON_DEVICE_INFO = "void DeviceMonitorJniAdapter::onDeviceInfo(const std::tr1::tuple<int, "
            + "std::vector<unsigned char, std::allocator<unsigned char> > >&, const zadode::access::DeviceMonitorInfo&)";

    /** One event as a handler saw it. */
    static final class Event {
        final String kind; // "info" or "battery"
        final long address;
        final long serial;
        final long count;
        final byte battery;
        final DeviceMonitorInfo info;

        Event(String kind, long address, long serial, long count, byte battery, DeviceMonitorInfo info) {
            this.kind = kind;
            this.address = address;
            this.serial = serial;
            this.count = count;
            this.battery = battery;
            this.info = info;
        }

        static Event info(long address, long serial, long count) {
            return new Event("info", address, serial, count, (byte) 0, null);
        }

        static Event battery(long serial, int battery) {
            return new Event("battery", 0, serial, 0, (byte) battery, null);
        }

        @Override
        public boolean equals(Object o) {
            if (!(o instanceof Event)) return false;
            Event e = (Event) o;
            return kind.equals(e.kind) && address == e.address && serial == e.serial && count == e.count
                    && battery == e.battery;
        }

        @Override
        public int hashCode() {
            return kind.hashCode();
        }

        @Override
        public String toString() {
            return kind.equals("info") ? String.format("info(%04X, %012X, %d)", address, serial, count)
                    : String.format("battery(%012X, %d)", serial, battery);
        }
    }

    /** Records every event; an optional action runs inside the handler before it is recorded. */
    static class Recorder implements DeviceMonitorProxy.Listener {
        final BlockingQueue<Event> events = new LinkedBlockingQueue<>();
        volatile Runnable onInfo;
        volatile Runnable onBattery;

        @Override
        public void onDeviceInfo(ExtendedAddress address, DeviceMonitorInfo info) {
            Event e = new Event("info", address.getIndividualAddress(), address.getSerialNumber(),
                    info.getIndCount(), (byte) 0, info);
            try {
                if (onInfo != null) onInfo.run();
            } finally {
                events.add(e);
            }
        }

        @Override
        public void onBatteryStatusChanged(long serialNumber, byte batteryStatus) {
            try {
                if (onBattery != null) onBattery.run();
            } finally {
                events.add(Event.battery(serialNumber, batteryStatus));
            }
        }

        Event next(double seconds) throws InterruptedException {
            Event e = events.poll((long) (seconds * 1000), TimeUnit.MILLISECONDS);
            if (e == null) fail("no event within " + seconds + " s");
            return e;
        }

        List<Event> take(int count) throws InterruptedException {
            List<Event> out = new ArrayList<>();
            for (int i = 0; i < count; i++) out.add(next(10));
            return out;
        }

        /** The events of the given kind up to and including the first info event of the sentinel address. */
        List<Event> untilSentinel(long sentinelAddress) throws InterruptedException {
            List<Event> out = new ArrayList<>();
            for (;;) {
                Event e = next(10);
                if (e.kind.equals("info") && e.address == sentinelAddress) return out;
                out.add(e);
            }
        }
    }

    static SimulatedTransceiver sim;
    static SerialPortProxy port;
    final List<DeviceMonitorProxy> monitors = new ArrayList<>();

    @BeforeAll
    static void openPort() throws Exception {
        Files.createDirectories(Paths.get("log"));
        sim = SimulatedTransceiver.start();
        port = new SerialPortProxy();
        port.createInstance(6);
        port.open(port.getHandle(), sim.slavePath());
    }

    @AfterAll
    static void closePort() throws Exception {
        try {
            checkPcap();
        } finally {
            if (port != null && port.getHandle() != 0) port.destroyInstance(port.getHandle());
            if (sim != null) sim.close();
        }
    }

    @AfterEach
    void destroyMonitors() throws Exception {
        for (DeviceMonitorProxy m : monitors) {
            if (m.getHandle() != 0) m.destroyInstance(m.getHandle());
        }
    }

    DeviceMonitorProxy newMonitor(Recorder recorder) throws Exception {
        DeviceMonitorProxy m = new DeviceMonitorProxy();
        m.createInstance(port.getHandle(), new ExtendedAddress(), new DeviceMonitorInfo());
        assertTrue(m.getHandle() != 0);
        if (recorder != null) m.addListener(recorder);
        monitors.add(m);
        return m;
    }

    // --- radio ----------------------------------------------------------------------

    static int nextAddress = 0x1201;

    /** A fresh individual address per use, so that tests sharing the port never share a record. */
    static synchronized int freshAddress() {
        return nextAddress++;
    }

    /** A group-value write from `address`, count times, with RF information of the given RF-Info octet (null: none). */
    static void send(int address, Integer rfInfo, int count) {
        List<Object> fields = new ArrayList<>(List.of("src", address, "dst", "1/1/1", "group", true, "apci", 0x080,
                "data", "01", "count", count, "wait", true));
        if (rfInfo != null) {
            fields.add("rf");
            fields.add(java.util.Map.of("info", rfInfo));
        }
        sim.injectFields(fields.toArray());
    }

    /** A scripted device with its serial number. */
    static void device(int address, String serialHex) {
        sim.cmd("device", "ia", address, "sn", serialHex);
    }

    /** A scripted device with the serial number, on a fresh address; returns the address. */
    static int deviceWithSerial(String serialHex) {
        int address = freshAddress();
        device(address, serialHex);
        return address;
    }

    /** The device sends one system broadcast per RF-Info octet, in order. */
    static void systemBroadcasts(int address, int... rfInfos) {
        List<Integer> infos = new ArrayList<>();
        for (int i : rfInfos) infos.add(i);
        sim.cmd("device_send", "ia", address, "dst", 0, "group", true, "system_broadcast", true, "apci", 0x3E1,
                "rf_infos", infos, "wait", true);
    }

    /** The device sends one group-value write per RF-Info octet (no serial octets in the key). */
    static void groupWrites(int address, int... rfInfos) {
        List<Integer> infos = new ArrayList<>();
        for (int i : rfInfos) infos.add(i);
        sim.cmd("device_send", "ia", address, "dst", "1/1/1", "group", true, "apci", 0x080, "data", "01",
                "rf_infos", infos, "wait", true);
    }

    /** Waits until the monitor counted `count` frames for the key. */
    static DeviceMonitorInfo awaitCount(DeviceMonitorProxy m, ExtendedAddress key, long count) throws Exception {
        DeviceMonitorInfo last = null;
        for (int i = 0; i < 500; i++) {
            if (m.has(m.getHandle(), key)) {
                last = m.get(m.getHandle(), key);
                if (last.getIndCount() >= count) {
                    assertEquals(count, last.getIndCount(), "frames counted for " + key);
                    return last;
                }
            }
            Thread.sleep(20);
        }
        fail("the monitor never counted " + count + " frames for " + key + " (last: " + last + ")");
        return null;
    }

    static long serial(String hex) {
        return Long.parseLong(hex.replace(" ", ""), 16);
    }

    // --- recorded telegrams ---------------------------------------------------------

    /** Every telegram the simulator recorded dissects without malformed frames or expert errors. */
    static void checkPcap() throws Exception {
        if (sim == null) return;
        NativeChecks.Dissection d = NativeChecks.dissect(sim);
        assertNotNull(d, "tshark is needed (scripts/install-deps.sh installs it)");
        String text = d.text();
        assertEquals(0, d.exitValue(), text);
        assertTrue(!text.contains("Malformed"), "malformed frame in the record");
        Matcher expert = Pattern.compile(".*Expert Info \\((Error|Warning).*").matcher(text);
        assertTrue(!expert.find(), () -> "tshark: " + expert.group(0));
    }
}
