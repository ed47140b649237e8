import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.testbed.SimFrame;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Figures of the serial-port proxy measured from Java against the simulated
 * transceiver: how long a raw send of an L_Data.req takes until its
 * L_Data.con has been taken, and how many onRxPacket callbacks per second the
 * library delivers for injected frames, and whether it loses any.
 *
 * <p>Run with `cmake --build build --target run_java_bench`.
 */
public final class SerialPortBench {
    private static final byte[] WRITE = {0x11, 0x00, (byte) 0xBC, (byte) 0xE0, 0x11, (byte) 0xFE, 0x0A, 0x01, 0x01,
        0x00, (byte) 0x81};
    private static final String IND = "29 00 BC E0 12 34 0A 01 01 00 80";

    public static void main(String[] args) throws Exception {
        int sends = args.length > 0 ? Integer.parseInt(args[0]) : 500;
        int frames = args.length > 1 ? Integer.parseInt(args[1]) : 20000;
        Files.createDirectories(Paths.get("log"));
        AtomicInteger rx = new AtomicInteger();
        AtomicLong firstRx = new AtomicLong();
        AtomicLong lastRx = new AtomicLong();
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            SerialPortProxy port = new SerialPortProxy();
            port.addListener(new SerialPortProxy.Listener() {
                @Override
                public void onRxPacket(byte[] telegram, long timestampMicros) {
                    if (telegram.length > 0 && telegram[0] == 0x29) {
                        long now = System.nanoTime();
                        if (rx.getAndIncrement() == 0) firstRx.set(now);
                        lastRx.set(now);
                    }
                }
            });
            port.createInstance(3);
            long h = port.getHandle();
            port.open(h, sim.slavePath());
            sendLatency(sim, port, h, sends);

            port.connectPacketSignalRx(h);
            // At a set rate: batches of 500 frames every 25 ms, 20,000 frames per second.
            receiveRate(sim, rx, firstRx, lastRx, frames, 500, 0.025, false);
            // As fast as the simulator and the acknowledgements allow.
            receiveRate(sim, rx, firstRx, lastRx, frames, frames, 0, false);
            // Without waiting for acknowledgements: faster than the callbacks; this shows
            // their capacity, and the port's notification queue drops what overflows it.
            receiveRate(sim, rx, firstRx, lastRx, frames, frames, 0, true);
            port.close(h);
            port.destroyInstance(h);
        }
    }

    private static void receiveRate(SimulatedTransceiver sim, AtomicInteger rx, AtomicLong firstRx,
            AtomicLong lastRx, int frames, int batch, double period, boolean noAckWait) throws Exception {
        rx.set(0);
        for (int sent = 0, i = 0; sent < frames; sent += batch, i++) {
            sim.cmd("inject", "cemi", IND, "count", Math.min(batch, frames - sent), "delay", i * period,
                    "no_ack_wait", noAckWait);
        }
        sim.flush(300);
        long deadline = System.nanoTime() + 30_000_000_000L;
        while (rx.get() < frames && System.nanoTime() < deadline) {
            Thread.sleep(20);
        }
        Thread.sleep(500);
        int seen = rx.get();
        double seconds = (lastRx.get() - firstRx.get()) / 1e9;
        System.out.printf("onRxPacket, %s: %d of %d injected frames delivered, %d lost, %.0f callbacks/s "
                + "(first to last callback %.3f s)%n",
                period > 0 ? String.format("offered at %.0f frames/s", batch / period)
                        : noAckWait ? "burst without acknowledgements" : "offered as fast as acknowledged",
                seen, frames, frames - seen, seen > 1 ? (seen - 1) / seconds : 0.0, seconds);
    }

    private static void sendLatency(SimulatedTransceiver sim, SerialPortProxy port, long h, int sends)
            throws Exception {
        for (int i = 0; i < 50; i++) port.send(h, WRITE); // warm-up
        List<Double> total = new ArrayList<>();
        List<Double> library = new ArrayList<>();
        for (int i = 0; i < sends; i++) {
            long mark = sim.mark();
            long t0 = System.nanoTime();
            port.send(h, WRITE);
            double ms = (System.nanoTime() - t0) / 1e6;
            total.add(ms);
            // The simulator's share: from the request's arrival to its confirmation's departure.
            List<SimFrame> req = sim.frames("host", "data", "11", mark);
            List<SimFrame> con = sim.frames("sim", "data", "2E", mark);
            if (!req.isEmpty() && !con.isEmpty()) {
                library.add(ms - (con.get(0).t - req.get(0).t) * 1000);
            }
        }
        System.out.printf("send until L_Data.con taken: median %.3f ms, 90th percentile %.3f ms (%d sends)%n",
                percentile(total, 50), percentile(total, 90), sends);
        System.out.printf("  of which outside the simulator (library, JNI, pty): median %.3f ms%n",
                percentile(library, 50));
    }

    private static double percentile(List<Double> values, int p) {
        if (values.isEmpty()) return Double.NaN;
        List<Double> sorted = new ArrayList<>(values);
        Collections.sort(sorted);
        return sorted.get(Math.min(sorted.size() - 1, sorted.size() * p / 100));
    }
}
