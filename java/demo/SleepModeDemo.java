import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceSleepModeControllerProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceSleepModeData;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.util.List;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;

/**
 * The demo's sleep-mode controller step: a sleeping radio device is taken out of its sleep
 * mode by the heart beat, a permanently powered one is pinged, a listed device is localised,
 * and stopping the heart beat broadcasts standby off.
 */
final class SleepModeDemo {
    private static final String STANDBY_OFF = "11 00 .. .. .. .. 00 00 09 03 E4 C3 51 48 00 00 00 00 00";

    private SleepModeDemo() {}

    static void run(SimulatedTransceiver sim, SerialPortProxy port, Consumer<String> say, Consumer<String> detail)
            throws Exception {
        sim.cmd("sleeper", "ia", "1.1.20", "sn", "00 FA 10 00 00 20", "name", "radiator valve", "answer", "echo");
        sim.cmd("pinged", "ia", "1.1.21", "sn", "00 FA 10 00 00 21", "name", "mains switch");
        sim.cmd("sleeper", "ia", "1.1.22", "sn", "00 FA 10 00 00 22", "name", "smoke detector", "answer", "echo");

        LinkedBlockingQueue<String> heard = new LinkedBlockingQueue<>();
        DeviceSleepModeControllerProxy controller = new DeviceSleepModeControllerProxy();
        controller.addListener(new DeviceSleepModeControllerProxy.Listener() {
            @Override
            public void onDeviceSleepModeDisabled(long serialNumber, boolean withResponse) {
                heard.add(String.format("onDeviceSleepModeDisabled(%012X, %s)", serialNumber, withResponse));
            }

            @Override
            public void onDeviceReceiveStateChanged(long serialNumber, boolean answered) {
                heard.add(String.format("onDeviceReceiveStateChanged(%012X, %s)", serialNumber, answered));
            }

            @Override
            public void onLocalisationReport(long serialNumber) {
                heard.add(String.format("onLocalisationReport(%012X)", serialNumber));
            }
        });
        controller.createInstance(port.getHandle());
        long ref = controller.getHandle();
        controller.disableSleepModeAtDevices(ref, List.of(
                new DeviceSleepModeData(0x00FA10000020L, 0x1114, true, true),
                new DeviceSleepModeData(0x00FA10000021L, 0x1115, false, false)));
        say.accept("Sleep-mode controller: radiator valve 1.1.20 (sleeping, heart-beat mode) registered, "
                + "mains switch 1.1.21 (permanently powered) listed; heart beat every 2 s");
        controller.startHeartBeat(ref, (short) 2);
        for (int i = 0; i < 2; i++) detail.accept(next(heard));

        controller.enableLocalisationModeAtDevices(ref, List.of(0x00FA10000022L));
        say.accept("Localisation mode for smoke detector 1.1.22; it is heard on the radio");
        sim.cmd("sleeper_send", "ia", "1.1.22", "wait", true);
        detail.accept(next(heard));
        controller.disableLocalisationModeAtDevices(ref);
        detail.accept("localisation off: wait-for-heart-beat sent to 00 FA 10 00 00 22");

        long since = sim.mark();
        controller.stopHeartBeat(ref);
        say.accept("Heart beat stopped: " + sim.hostCemi(STANDBY_OFF, since).size() + " standby-off broadcasts, "
                + "heart beat enabled: " + controller.isHeartBeatEnabled(ref));
        controller.destroyInstance(ref);
    }

    private static String next(LinkedBlockingQueue<String> queue) throws InterruptedException {
        String s = queue.poll(20, TimeUnit.SECONDS);
        return s != null ? s : "(no callback)";
    }
}
