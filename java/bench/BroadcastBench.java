import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DomainAddressReadServices_Out;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SystemBroadcastServicesProxy;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Path;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * The domain-address programming-mode read from Java with 50 simulated devices answering: every
 * device must be in the list, and the JVM process's CPU time per answer (the library's receive,
 * signal and collection work and the list it builds) is reported. The simulator is a process of
 * its own and not counted. The CPU time of the same read
 * with nobody answering is taken as the baseline and subtracted.
 *
 * <p>Run with `cmake --build build --target run_java_bench`.
 */
public final class BroadcastBench {
    public static void main(String[] args) throws Exception {
        int devices = args.length > 0 ? Integer.parseInt(args[0]) : 50;
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 7;
        int waitMs = 3000;
        Files.createDirectories(Paths.get("log"));
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            SerialPortProxy port = new SerialPortProxy();
            port.createInstance(3);
            port.open(port.getHandle(), sim.slavePath());
            SystemBroadcastServicesProxy system = new SystemBroadcastServicesProxy();
            system.createInstance(port.getHandle());
            long s = system.getHandle();
            system.domainAddressProgModeRead(s, 100); // warm-up: classes and caches

            List<Long> idle = new ArrayList<>();
            List<Long> busy = new ArrayList<>();
            for (int r = 0; r < rounds; r++) {
                sim.cmd("pm_clear");
                long t0 = cpuNanos();
                system.domainAddressProgModeRead(s, waitMs);
                idle.add(cpuNanos() - t0);

                for (int i = 0; i < devices; i++) {
                    sim.cmd("pm_device", "sn", String.format("00 FA 30 00 00 %02X", i), "ia", 0x1200 + i,
                            "doa", String.format("00 00 BE EF 00 %02X", i), "prog_mode", true);
                }
                t0 = cpuNanos();
                List<DomainAddressReadServices_Out> found = system.domainAddressProgModeRead(s, waitMs);
                busy.add(cpuNanos() - t0);
                Set<Long> serials = new HashSet<>();
                for (DomainAddressReadServices_Out o : found) serials.add(o.getSerialNumber());
                if (found.size() != devices || serials.size() != devices) {
                    throw new AssertionError("round " + r + ": " + found.size() + " answers from " + serials.size()
                            + " devices, expected " + devices);
                }
            }
            long idleMedian = median(idle);
            long busyMedian = median(busy);
            System.out.printf("domainAddressProgModeRead, %d devices answering, wait %d ms, %d rounds: all %d in the "
                    + "list every round%n", devices, waitMs, rounds, devices);
            System.out.printf("  process CPU per read: %.2f ms with the answers, %.2f ms with nobody answering%n",
                    busyMedian / 1e6, idleMedian / 1e6);
            System.out.printf("  library CPU per answer (median, baseline subtracted): %.1f us%n",
                    (busyMedian - idleMedian) / 1e3 / devices);
            system.destroyInstance(s);
            port.close(port.getHandle());
            port.destroyInstance(port.getHandle());
        }
    }

    /**
     * CPU time of every thread of this process so far, in nanoseconds, from the scheduler's
     * per-thread run times (finer than the process CPU clock's ticks; the library's native
     * threads are counted with the Java ones).
     */
    private static long cpuNanos() throws IOException {
        long sum = 0;
        try (DirectoryStream<Path> tasks = Files.newDirectoryStream(Paths.get("/proc/self/task"))) {
            for (Path task : tasks) {
                try {
                    String stat = Files.readString(task.resolve("schedstat")).trim();
                    sum += Long.parseLong(stat.split(" ")[0]);
                } catch (IOException | NumberFormatException e) {
                    // a thread that ended meanwhile
                }
            }
        }
        return sum;
    }

    private static long median(List<Long> values) {
        List<Long> sorted = new ArrayList<>(values);
        Collections.sort(sorted);
        return sorted.get(sorted.size() / 2);
    }
}
