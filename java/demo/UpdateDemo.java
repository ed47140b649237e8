import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceWithUpdateError;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.UpdateClientProxy;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;

/**
 * The demo's firmware update: two simulated devices get a new image from an S-record file,
 * with every status report and the completion printed, then the process is closed.
 */
final class UpdateDemo {
    private UpdateDemo() {}

    static void run(SimulatedTransceiver sim, SerialPortProxy port, Consumer<String> say, Consumer<String> detail)
            throws Exception {
        sim.cmd("update_device", "ia", "0x1131", "sn", "00 FA 30 00 00 01", "name", "dimmer");
        sim.cmd("update_device", "ia", "0x1132", "sn", "00 FA 30 00 00 02", "name", "blind actuator");
        byte[] firmware = new byte[640];
        for (int i = 0; i < firmware.length; i++) firmware[i] = (byte) (i * 7 + 3);
        Path image = Files.createTempFile("vostrel-demo-", ".s19");
        Files.write(image, srecords(firmware).getBytes(StandardCharsets.US_ASCII));
        say.accept("Firmware update of two devices (1.1.49, 1.1.50) from an S-record file of " + firmware.length
                + " octets, " + image);

        UpdateClientProxy updater = new UpdateClientProxy();
        CountDownLatch completed = new CountDownLatch(1);
        updater.addListener(new UpdateClientProxy.Listener() {
            @Override
            public void onUpdateStatus(int progress, int status, List<DeviceWithUpdateError> failed) {
                detail.accept("onUpdateStatus: " + progress + " %, status " + status + ", failed devices " + failed);
            }

            @Override
            public void onUpdateProcessCompleted() {
                detail.accept("onUpdateProcessCompleted");
                completed.countDown();
            }
        });
        updater.createInstance(port.getHandle(), new DeviceWithUpdateError(0L, 0));
        long u = updater.getHandle();
        updater.createUpdateProcess(u);
        updater.addDevice(u, 0x00FA30000001L, 0x1131);
        updater.addDevice(u, 0x00FA30000002L, 0x1132);
        updater.enableUpdateStatus(u);
        updater.startUpdate(u, image.toString());
        say.accept("Update running (its pauses are the devices' own: about half a minute)");
        if (!completed.await(120, TimeUnit.SECONDS)) throw new IllegalStateException("the update did not complete");
        updater.closeUpdateProcess(u);
        updater.destroyInstance(u);
        say.accept("Update process closed; the devices hold: " + held(sim, "0x1131", firmware.length) + " / "
                + held(sim, "0x1132", firmware.length));
        Files.deleteIfExists(image);
    }

    /** S1 records of 32 octets from address 0, closed by S9. */
    private static String srecords(byte[] data) {
        StringBuilder text = new StringBuilder("S00600004844521B\n");
        for (int i = 0; i < data.length; i += 32) {
            int n = Math.min(32, data.length - i);
            int sum = n + 3 + ((i >> 8) & 0xFF) + (i & 0xFF);
            text.append(String.format("S1%02X%04X", n + 3, i));
            for (int k = 0; k < n; k++) {
                sum += data[i + k] & 0xFF;
                text.append(String.format("%02X", data[i + k] & 0xFF));
            }
            text.append(String.format("%02X\n", ~sum & 0xFF));
        }
        return text.append("S9030000FC\n").toString();
    }

    @SuppressWarnings("unchecked")
    private static String held(SimulatedTransceiver sim, String ia, int length) {
        Map<String, Object> state = sim.cmd("device_state", "ia", ia);
        List<Object> areas = (List<Object>) state.get("areas");
        if (areas == null || areas.isEmpty()) return "nothing";
        String data = ((String) ((Map<String, Object>) areas.get(0)).get("data")).replace(" ", "");
        return (data.length() / 2) + " octets on its " + state.get("stack") + " stack";
    }
}
