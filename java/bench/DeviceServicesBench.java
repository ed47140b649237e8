import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceServicesProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.testbed.SimFrame;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;

/**
 * The time of DeviceServicesProxy.propertyValueRead from Java against a simulated device that
 * answers at once, and the library's own share of it: the whole call minus the simulator's part,
 * from the request's arrival there to the departure of the device's answer (L_Data.con and
 * L_Data.ind). What is left is the library, JNI and the pseudo-terminal in both directions.
 *
 * <p>Run with `cmake --build build --target run_java_bench`.
 */
public final class DeviceServicesBench {
    public static void main(String[] args) throws Exception {
        int calls = args.length > 0 ? Integer.parseInt(args[0]) : 500;
        Files.createDirectories(Paths.get("log"));
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            sim.cmd("device", "ia", "1.1.5", "properties", Map.of("0/54", "01"));
            SerialPortProxy port = new SerialPortProxy();
            port.createInstance(3);
            port.open(port.getHandle(), sim.slavePath());
            DeviceServicesProxy devices = new DeviceServicesProxy();
            devices.createInstance(port.getHandle());
            long h = devices.getHandle();
            for (int i = 0; i < 50; i++) read(devices, h); // warm-up: classes, caches, JIT

            List<Double> total = new ArrayList<>();
            List<Double> library = new ArrayList<>();
            for (int i = 0; i < calls; i++) {
                long mark = sim.mark();
                long t0 = System.nanoTime();
                read(devices, h);
                double ms = (System.nanoTime() - t0) / 1e6;
                total.add(ms);
                List<SimFrame> request = sim.frames("host", "data", "11", mark);
                List<SimFrame> answer = sim.frames("sim", "data", "29", mark);
                if (!request.isEmpty() && !answer.isEmpty()) {
                    library.add(ms - (answer.get(0).t - request.get(0).t) * 1000);
                }
            }
            System.out.printf("propertyValueRead, device answering at once, %d calls: median %.3f ms, "
                    + "99th percentile %.3f ms%n", calls, percentile(total, 50), percentile(total, 99));
            System.out.printf("  the library's own time per call (call minus the simulator's answer time): "
                    + "median %.3f ms, 99th percentile %.3f ms (%d calls measured)%n",
                    percentile(library, 50), percentile(library, 99), library.size());
            devices.destroyInstance(h);
            port.close(port.getHandle());
            port.destroyInstance(port.getHandle());
        }
    }

    private static void read(DeviceServicesProxy devices, long h) throws Exception {
        devices.propertyValueRead(h, 0x1105, (short) 0, (short) 54, (short) 1, (short) 1);
    }

    private static double percentile(List<Double> values, int p) {
        if (values.isEmpty()) return Double.NaN;
        List<Double> sorted = new ArrayList<>(values);
        Collections.sort(sorted);
        return sorted.get(Math.min(sorted.size() - 1, sorted.size() * p / 100));
    }
}
