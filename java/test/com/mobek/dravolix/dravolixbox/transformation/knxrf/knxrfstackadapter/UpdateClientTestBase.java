package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;

/**
 * An update client on a serial port opened on the simulated transceiver, with a recorder of
 * its callbacks. The simulator and the port serve every test of a class; each test gets its
 * own client.
 */
abstract class UpdateClientTestBase {
    static final String EXPORT = "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateClientProxy_";
    static final String NO_PROCESS = "Keine gültige Update-Prozess-Instanz vorhanden.";

    /** One callback: a status report, or the completion (progress -1, status -1). */
    static final class Report {
        final int progress;
        final int status;
        final List<DeviceWithUpdateError> failed;

        Report(int progress, int status, List<DeviceWithUpdateError> failed) {
            this.progress = progress;
            this.status = status;
            this.failed = failed;
        }

        boolean isCompletion() {
            return status == -1;
        }

        @Override
        public String toString() {
            return isCompletion() ? "completed" : "(" + progress + ", " + status + ", " + failed + ")";
        }
    }

    /** Records every callback; an optional action runs inside each. */
    static class Recorder implements UpdateClientProxy.Listener {
        final BlockingQueue<Report> reports = new LinkedBlockingQueue<>();
        volatile Runnable inStatus;
        volatile Runnable inCompletion;

        @Override
        public void onUpdateStatus(int progress, int status, List<DeviceWithUpdateError> failed) {
            reports.add(new Report(progress, status, new ArrayList<>(failed)));
            Runnable r = inStatus;
            if (r != null) r.run();
        }

        @Override
        public void onUpdateProcessCompleted() {
            reports.add(new Report(-1, -1, List.of()));
            Runnable r = inCompletion;
            if (r != null) r.run();
        }

        /** Every report up to and including the completion. */
        List<Report> untilCompletion(double timeoutS) throws Exception {
            List<Report> out = new ArrayList<>();
            long deadline = System.nanoTime() + (long) (timeoutS * 1e9);
            for (;;) {
                Report r = reports.poll(Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS);
                if (r == null) fail("no completion within " + timeoutS + " s; got " + out);
                out.add(r);
                if (r.isCompletion()) return out;
            }
        }
    }

    static SimulatedTransceiver sim;
    static SerialPortProxy port;
    UpdateClientProxy client;
    long ref;
    final Recorder recorder = new Recorder();

    @BeforeAll
    static void openPort() throws Exception {
        Files.createDirectories(Paths.get("log"));
        sim = SimulatedTransceiver.start();
        port = new SerialPortProxy();
        port.createInstance(6); // information: the adapter's information lines are written
        port.open(port.getHandle(), sim.slavePath());
    }

    @AfterAll
    static void closePort() throws Exception {
        if (port != null && port.getHandle() != 0) port.destroyInstance(port.getHandle());
        if (sim != null) sim.close();
    }

    @BeforeEach
    void startClient() throws Exception {
        UpdateRunPauses.shorten();
        sim.cmd("update_clear");
        client = new UpdateClientProxy();
        client.addListener(recorder);
        client.createInstance(port.getHandle(), new DeviceWithUpdateError(0L, 0));
        ref = client.getHandle();
        assertNotEquals(0, ref);
    }

    @AfterEach
    void stopClient() throws Exception {
        if (client != null && client.getHandle() != 0) client.destroyInstance(client.getHandle());
    }

    // --- update devices and images ----------------------------------------------------

    /** Adds a simulated update-capable device on its standard stack and in the process. */
    void addDevice(int ia, long serial) throws Exception {
        sim.cmd("update_device", "ia", String.format("0x%04X", ia), "sn", serialHex(serial));
        client.addDevice(ref, serial, ia);
    }

    /** Sets fault switches of a simulated update device (fields as JSON, without braces). */
    static void fault(int ia, String fieldsJson) {
        sim.call("{\"cmd\":\"update_fault\",\"ia\":\"" + String.format("0x%04X", ia) + "\"," + fieldsJson + "}");
    }

    static String serialHex(long serial) {
        StringBuilder b = new StringBuilder();
        for (int shift = 40; shift >= 0; shift -= 8) {
            if (b.length() > 0) b.append(' ');
            b.append(String.format("%02X", (serial >>> shift) & 0xFF));
        }
        return b.toString();
    }

    /** Octets of a repeatable pattern. */
    static byte[] pattern(int length, int seed) {
        byte[] b = new byte[length];
        int x = seed * 1103515245 + 12345;
        for (int i = 0; i < length; i++) {
            x = x * 1103515245 + 12345;
            b[i] = (byte) (x >>> 16);
        }
        return b;
    }

    /** An S-record file with one area at address 0 (S1 records of 32 octets, S9 at the end). */
    static Path image(Path dir, byte[] data) throws Exception {
        StringBuilder text = new StringBuilder("S00600004844521B\n");
        for (int i = 0; i < data.length; i += 32) {
            int n = Math.min(32, data.length - i);
            int[] rec = new int[n + 3];
            rec[0] = n + 3;
            rec[1] = (i >> 8) & 0xFF;
            rec[2] = i & 0xFF;
            for (int k = 0; k < n; k++) rec[3 + k] = data[i + k] & 0xFF;
            int sum = 0;
            text.append("S1");
            for (int o : rec) {
                sum += o;
                text.append(String.format("%02X", o));
            }
            text.append(String.format("%02X\n", ~sum & 0xFF));
        }
        text.append("S9030000FC\n");
        Path file = dir.resolve("image-" + data.length + ".s19");
        Files.write(file, text.toString().getBytes(StandardCharsets.US_ASCII));
        return file;
    }

    /** The octets the simulated device holds for its area at address 0 (blocks of 128, unset ones FF). */
    @SuppressWarnings("unchecked")
    static String heldImage(int ia) {
        Map<String, Object> state = sim.cmd("device_state", "ia", String.format("0x%04X", ia));
        List<Object> areas = (List<Object>) state.get("areas");
        if (areas == null || areas.isEmpty()) return "";
        return ((String) ((Map<String, Object>) areas.get(0)).get("data")).replace(" ", "").toUpperCase();
    }

    /** The image as a device holds it after a full transfer: the last block filled up with FF. */
    static String asHeld(byte[] data) {
        StringBuilder b = new StringBuilder();
        for (byte o : data) b.append(String.format("%02X", o & 0xFF));
        for (int i = data.length; i % 128 != 0; i++) b.append("FF");
        return b.toString();
    }

    /** A telegram the library sent: its destination and APCI. */
    record Sent(int dst, int apci) {}

    /** The telegrams the library sent after the mark, repetitions left out. */
    static List<Sent> sentSince(long mark) {
        List<Sent> out = new ArrayList<>();
        for (String cemi : sim.hostCemi("11", mark)) {
            String[] o = cemi.trim().split(" ");
            int pos = 2 + Integer.parseInt(o[1], 16); // behind the additional information
            if (o.length < pos + 9) continue;
            int dst = Integer.parseInt(o[pos + 4], 16) << 8 | Integer.parseInt(o[pos + 5], 16);
            int apci = (Integer.parseInt(o[pos + 7], 16) & 0x03) << 8 | Integer.parseInt(o[pos + 8], 16);
            out.add(new Sent(dst, apci));
        }
        return out;
    }

    /** Polls until no process is left (a close asked for inside a callback completes at a later call). */
    void awaitNoProcess() throws Exception {
        for (int i = 0; i < 500; i++) {
            if (!client.isUpdateProcessActive(ref)) return;
            Thread.sleep(20);
        }
        fail("the update process was never closed");
    }

    /** The text of an exception the adapter raises itself (code -1). */
    static String own(String operation, String message) {
        return "void UpdateClientJniAdapter::" + operation + ": " + message + " ErrorCode (0xffffffff)\n";
    }
}
