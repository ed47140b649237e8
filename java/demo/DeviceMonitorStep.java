import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceMonitorInfo;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceMonitorProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.ExtendedAddress;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.util.List;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;

/**
 * The demo's device-monitor step: three radio devices send, the monitor lists what it heard of
 * each, reports every third frame of a device and tells when a watched battery drops.
 */
final class DeviceMonitorStep {
    private static final String[] STRENGTH = {"void", "weak", "medium", "strong"};

    private DeviceMonitorStep() {}

    static void run(SimulatedTransceiver sim, SerialPortProxy port, Consumer<String> say, Consumer<String> detail)
            throws Exception {
        DeviceMonitorProxy monitor = new DeviceMonitorProxy();
        monitor.createInstance(port.getHandle(), new ExtendedAddress(), new DeviceMonitorInfo());
        long h = monitor.getHandle();
        LinkedBlockingQueue<String> events = new LinkedBlockingQueue<>();
        monitor.addListener(new DeviceMonitorProxy.Listener() {
            @Override
            public void onDeviceInfo(ExtendedAddress address, DeviceMonitorInfo info) {
                events.add("onDeviceInfo: " + name(address) + " after " + info.getIndCount() + " frames");
            }

            @Override
            public void onBatteryStatusChanged(long serialNumber, byte batteryStatus) {
                events.add(String.format("onBatteryStatusChanged: %012X battery %s", serialNumber,
                        batteryStatus != 0 ? "ok" : "weak"));
            }
        });

        sim.cmd("device", "ia", "1.1.8", "sn", "00 FA 10 00 00 08", "name", "smoke detector");
        say.accept("Device monitor on the serial port; three devices send: the room thermostat 1.1.5 (strong, "
                + "battery ok), the window contact 1.1.6 (weak, sends only) and a smoke detector 1.1.8");
        sim.cmd("device_send", "ia", "1.1.5", "dst", "1/1/5", "group", true, "apci", 0x080, "data", "0C 1A",
                "rf_infos", List.of(0x0E, 0x1E), "wait", true);
        sim.cmd("device_send", "ia", "1.1.6", "dst", "1/1/6", "group", true, "apci", 0x080,
                "rf_infos", List.of(0x07), "wait", true);
        sim.cmd("device_send", "ia", "1.1.8", "dst", 0, "group", true, "system_broadcast", true, "apci", 0x3E1,
                "rf_infos", List.of(0x2A, 0x2A, 0x2A), "wait", true);
        awaitKeys(monitor, h, 3);
        for (ExtendedAddress key : monitor.keys(h)) {
            DeviceMonitorInfo info = monitor.get(h, key);
            detail.accept(String.format("%s: %d frame%s, signal %s, RF interface %s, battery %s, %s", name(key),
                    info.getIndCount(), info.getIndCount() == 1 ? "" : "s", STRENGTH[info.getSignalStrength()], STRENGTH[info.getRfIntSignalStrength()],
                    info.getBatteryStatus() != 0 ? "ok" : "weak",
                    info.getRfTransmitterType() != 0 ? "unidirectional" : "bidirectional"));
        }

        say.accept("Device info every 3 frames; the smoke detector's battery is watched and then drops");
        monitor.connectDeviceInfoEventSignal(h, 3);
        monitor.registerBatteryStatusChangedEvent(h, 0x00FA10000008L, (byte) 1);
        sim.cmd("device_send", "ia", "1.1.8", "dst", 0, "group", true, "system_broadcast", true, "apci", 0x3E1,
                "rf_infos", List.of(0x2A, 0x2A, 0x28), "wait", true);
        // Frames 4 to 6: device info after the 6th, which also reports the weak battery.
        for (int i = 0; i < 2; i++) {
            String e = events.poll(5, TimeUnit.SECONDS);
            detail.accept(e == null ? "no further event reached Java" : e);
        }
        monitor.destroyInstance(h);
    }

    private static String name(ExtendedAddress a) {
        long ia = a.getIndividualAddress();
        String text = String.format("%d.%d.%d", (ia >> 12) & 0xF, (ia >> 8) & 0xF, ia & 0xFF);
        return a.getSerialNumber() == 0 ? text : text + String.format(" (serial number %012X)", a.getSerialNumber());
    }

    private static void awaitKeys(DeviceMonitorProxy monitor, long h, int count) throws Exception {
        for (int i = 0; i < 250 && monitor.keys(h).size() < count; i++) Thread.sleep(20);
    }
}
