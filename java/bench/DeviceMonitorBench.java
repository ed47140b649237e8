import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceMonitorInfo;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceMonitorProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.ExtendedAddress;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Figures of the device monitor measured from Java against the simulated transceiver: how
 * many onDeviceInfo events per second (period 1) reach Java for injected frames, and whether
 * any is lost; and how long keys() takes with 10,000 records while frames are still counted.
 *
 * <p>Run with `cmake --build build --target run_java_bench`.
 */
public final class DeviceMonitorBench {
    private static final String IND = "29 00 BC E0 12 34 0A 01 01 00 80";

    public static void main(String[] args) throws Exception {
        int frames = args.length > 0 ? Integer.parseInt(args[0]) : 20000;
        int records = args.length > 1 ? Integer.parseInt(args[1]) : 10000;
        Files.createDirectories(Paths.get("log"));
        AtomicInteger events = new AtomicInteger();
        AtomicLong first = new AtomicLong();
        AtomicLong last = new AtomicLong();
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            SerialPortProxy port = new SerialPortProxy();
            port.createInstance(3);
            port.open(port.getHandle(), sim.slavePath());
            DeviceMonitorProxy monitor = new DeviceMonitorProxy();
            monitor.createInstance(port.getHandle(), new ExtendedAddress(), new DeviceMonitorInfo());
            long h = monitor.getHandle();
            monitor.addListener(new DeviceMonitorProxy.Listener() {
                @Override
                public void onDeviceInfo(ExtendedAddress address, DeviceMonitorInfo info) {
                    long now = System.nanoTime();
                    if (events.getAndIncrement() == 0) first.set(now);
                    last.set(now);
                }
            });
            monitor.connectDeviceInfoEventSignal(h, 1);
            // Paced as the serial-port bench: batches of 500 frames every 25 ms, 20,000 frames per second.
            deviceInfoRate(sim, events, first, last, frames, 500, 0.025, false);
            deviceInfoRate(sim, events, first, last, frames, frames, 0, false);
            // Back to back without waiting for each acknowledgement: the events' own capacity.
            deviceInfoRate(sim, events, first, last, frames, frames, 0, true);
            monitor.disconnectDeviceInfoEventSignal(h);

            keys(sim, monitor, h, records);
            monitor.destroyInstance(h);
            port.close(port.getHandle());
            port.destroyInstance(port.getHandle());
        }
    }

    private static void deviceInfoRate(SimulatedTransceiver sim, AtomicInteger events, AtomicLong first,
            AtomicLong last, int frames, int batch, double period, boolean burst) throws Exception {
        events.set(0);
        for (int sent = 0, i = 0; sent < frames; sent += batch, i++) {
            sim.cmd("inject", "cemi", IND, "count", Math.min(batch, frames - sent), "delay", i * period, "burst", burst);
        }
        sim.flush(300);
        long deadline = System.nanoTime() + 30_000_000_000L;
        while (events.get() < frames && System.nanoTime() < deadline) Thread.sleep(20);
        Thread.sleep(500);
        int seen = events.get();
        double seconds = (last.get() - first.get()) / 1e9;
        System.out.printf("onDeviceInfo (period 1), %s: %d of %d frames reported, %d lost, %.0f events/s "
                + "(first to last event %.3f s)%n",
                period > 0 ? String.format("offered at %.0f frames/s", batch / period)
                        : burst ? "burst" : "offered as fast as acknowledged",
                seen, frames, frames - seen, seen > 1 ? (seen - 1) / seconds : 0.0, seconds);
    }

    private static void keys(SimulatedTransceiver sim, DeviceMonitorProxy monitor, long h, int records)
            throws Exception {
        // One frame from each of `records` devices, then a steady stream from one more.
        for (int n = 0; n < records; n++) {
            sim.cmd("inject", "src", 0x1000 + n, "dst", "1/1/1", "group", true, "apci", 0x080, "data", "01",
                    "burst", true);
        }
        sim.flush(300);
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (monitor.keys(h).size() < records && System.nanoTime() < deadline) Thread.sleep(50);
        ExtendedAddress streamer = new ExtendedAddress(0xF001, 0);
        sim.cmd("inject", "src", 0xF001, "dst", "1/1/1", "group", true, "apci", 0x080, "data", "01",
                "count", 20000, "delay", 0.0);
        while (!monitor.has(h, streamer)) Thread.sleep(5);
        List<Double> times = new ArrayList<>();
        long before = monitor.get(h, streamer).getIndCount();
        int size = 0;
        for (int i = 0; i < 30; i++) {
            long t0 = System.nanoTime();
            size = monitor.keys(h).size();
            times.add((System.nanoTime() - t0) / 1e6);
        }
        long after = monitor.get(h, streamer).getIndCount();
        Collections.sort(times);
        System.out.printf("keys() of %d records: median %.2f ms, max %.2f ms (30 calls); frames counted meanwhile: %d%n",
                size, times.get(times.size() / 2), times.get(times.size() - 1), after - before);
        sim.cmd("cancel");
    }
}
