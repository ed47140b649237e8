import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.BroadcastServicesProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DomainAddressReadServices_Out;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SystemBroadcastServicesProxy;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.util.List;
import java.util.Map;
import java.util.function.Consumer;

/**
 * The demo's broadcast step: a new device in programming mode gets its individual address, a
 * device known by its serial number gets the gateway's RF domain address, and the devices that
 * have just been powered are listed.
 */
final class BroadcastDemo {
    private static final String BUTTON_SN = "00 FA 20 00 00 01";
    private static final String SENSOR_SN = "00 FA 20 00 00 02";
    private static final long SENSOR = 0x00FA20000002L;
    private static final long GATEWAY_DOMAIN = 0x0000DEAD0001L;

    private BroadcastDemo() {}

    static void run(SimulatedTransceiver sim, SerialPortProxy port, Consumer<String> say, Consumer<String> detail)
            throws Exception {
        sim.cmd("pm_device", "sn", BUTTON_SN, "ia", "0x05FF", "doa", "00 00 DE AD 00 01", "prog_mode", true);
        sim.cmd("pm_device", "sn", SENSOR_SN, "ia", "1.1.21", "doa", "00 00 00 00 00 00", "prog_mode", false);
        sim.cmd("rf_just_powered", "sn", "00 FA 20 00 00 03", "doa", "00 00 00 00 00 00", "ia", "0x05FF");
        sim.cmd("rf_just_powered", "sn", "00 FA 20 00 00 04", "doa", "00 00 00 00 00 00", "ia", "0x05FF",
                "delay", 0.1);
        say.accept("New radio devices: a push button in programming mode (" + BUTTON_SN + ", still 0.5.255), "
                + "a sensor " + SENSOR_SN + " outside any domain, and two devices just switched on");

        BroadcastServicesProxy broadcast = new BroadcastServicesProxy();
        broadcast.createInstance(port.getHandle());
        long b = broadcast.getHandle();
        List<Long> inProgMode = broadcast.individualAddressProgModeRead(b, 500);
        say.accept("Who is in programming mode? " + addresses(inProgMode));
        broadcast.individualAddressProgModeWrite(b, 0x1114, true, true, 500);
        say.accept("Assign 1.1.20 to the device in programming mode (checked: one device; read back: "
                + addresses(broadcast.individualAddressProgModeRead(b, 500)) + ")");
        detail.accept("the push button now says: " + device(sim, BUTTON_SN));
        broadcast.destroyInstance(b);

        SystemBroadcastServicesProxy system = new SystemBroadcastServicesProxy();
        system.createInstance(port.getHandle());
        long s = system.getHandle();
        system.domainAddressSerialNumberWrite(s, SENSOR, GATEWAY_DOMAIN, true);
        DomainAddressReadServices_Out sensor = system.domainAddressSerialNumberRead(s, SENSOR);
        say.accept("Give the sensor " + SENSOR_SN + " the gateway's RF domain address 00 00 DE AD 00 01 by its "
                + "serial number (validated); it reads back as " + sensor);

        List<DomainAddressReadServices_Out> fresh = system.findJustPoweredDevices(s, 1000);
        say.accept("Devices just powered, found by a selective read over the whole domain range: " + fresh.size());
        for (DomainAddressReadServices_Out d : fresh) detail.accept(d.toString());
        system.destroyInstance(s);
    }

    private static String addresses(List<Long> list) {
        StringBuilder b = new StringBuilder();
        for (long a : list) {
            if (b.length() > 0) b.append(", ");
            b.append(String.format("%d.%d.%d", a >> 12, (a >> 8) & 0x0F, a & 0xFF));
        }
        return b.length() == 0 ? "nobody" : b.toString();
    }

    private static String device(SimulatedTransceiver sim, String sn) {
        for (Object o : (List<?>) sim.cmd("pm_devices").get("devices")) {
            Map<?, ?> d = (Map<?, ?>) o;
            if (sn.equals(d.get("sn"))) {
                long ia = ((Number) d.get("ia")).longValue();
                return String.format("individual address %d.%d.%d, domain %s", ia >> 12, (ia >> 8) & 0x0F, ia & 0xFF,
                        d.get("doa"));
            }
        }
        return "(gone)";
    }
}
