import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceDescriptorType2Read_Out;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceServicesProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.PropertyValue_Out;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.util.List;
import java.util.Map;
import java.util.function.Consumer;

/**
 * The demo's device-services step: the unconfigured radio devices are found, then one device
 * is asked for its descriptor, serial number and programming mode, a property is written and
 * the device is restarted.
 */
final class DeviceServicesDemo {
    private static final String THERMOSTAT = "1.1.8";
    private static final long THERMOSTAT_IA = 0x1108;

    private DeviceServicesDemo() {}

    static void run(SimulatedTransceiver sim, SerialPortProxy port, Consumer<String> say, Consumer<String> detail)
            throws Exception {
        sim.cmd("rf_unconfigured", "sns", List.of("00 FA 30 00 00 01", "00 FA 30 00 00 02"), "spacing", 0.05);
        sim.cmd("device", "ia", THERMOSTAT, "sn", "00 FA 30 00 00 08", "name", "radiator thermostat",
                "mask", "27 0F", "descriptors", Map.of("2", "00 83 12 34 05 06 20 01 40 02 00 00 00 00"),
                "properties", Map.of("0/11", "00 FA 30 00 00 08", "0/54", "00", "1/53", "14"));

        DeviceServicesProxy devices = new DeviceServicesProxy();
        devices.createInstance(port.getHandle());
        long h = devices.getHandle();

        List<Long> unconfigured = devices.findUnconfiguredDevices(h, 500);
        say.accept("Unconfigured radio devices (still 0.5.255, searched in the all-zero domain): "
                + unconfigured.size());
        for (long sn : unconfigured) detail.accept(String.format("serial number %012X", sn));

        say.accept("Ask the radiator thermostat " + THERMOSTAT + " who it is");
        long mask = devices.deviceDescriptorType0Read(h, THERMOSTAT_IA);
        DeviceDescriptorType2Read_Out d2 = devices.deviceDescriptorType2Read(h, THERMOSTAT_IA);
        PropertyValue_Out sn = devices.propertyValueRead(h, THERMOSTAT_IA, (short) 0, (short) 11, (short) 1, (short) 1);
        boolean progMode = devices.readProgMode(h, THERMOSTAT_IA);
        detail.accept(String.format("mask version 0x%04X, manufacturer 0x%04X, application 0x%04X version %d",
                mask, d2.getManufacturer(), d2.getApplicationId(), d2.getApplicationVersion()));
        detail.accept("serial number " + hex(sn.getData()) + ", programming mode " + (progMode ? "on" : "off"));

        PropertyValue_Out written = devices.propertyValueWrite(h, THERMOSTAT_IA, (short) 1, (short) 53, (short) 1,
                (short) 1, new byte[] {0x16});
        say.accept("Write property 53 of interface object 1 (set point 0x14 -> 0x16); the device answers "
                + hex(written.getData()));
        detail.accept("the device now holds " + ((Map<?, ?>) sim.cmd("device_state", "ia", THERMOSTAT)
                .get("properties")).get("1/53"));

        devices.restartDeviceType0(h, THERMOSTAT_IA);
        say.accept("Restart the thermostat (basic restart, confirmed by the transceiver)");
        devices.destroyInstance(h);
        sim.cmd("rf_clear");
    }

    private static String hex(byte[] bytes) {
        StringBuilder b = new StringBuilder();
        for (byte x : bytes) b.append(b.length() > 0 ? " " : "").append(String.format("%02X", x & 0xFF));
        return b.toString();
    }
}
