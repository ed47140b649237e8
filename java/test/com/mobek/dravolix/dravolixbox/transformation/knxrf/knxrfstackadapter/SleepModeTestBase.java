package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;

/**
 * A sleep-mode controller on a serial port opened on the simulated transceiver, with a recorder
 * of its callbacks. The simulator and the port serve every test of a class; each test gets its
 * own controller, recorder and clean radio.
 */
abstract class SleepModeTestBase {
    static final String PREFIX =
            "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceSleepModeControllerProxy_";
    static final String FAILED = DeviceSleepModeControllerFailedException.class.getName();
    /** The transceiver's serial number and individual address in the simulator's default table. */
    static final String OWN_SERIAL = "00 FA 01 02 03 04";
    static final String OWN_ADDRESS = "11 FE";

    /** The kit's broadcast to 50001/72 with a five-octet value (standby off, heart beat). */
    static String broadcastMatch(String value) {
        return "11 00 .. .. .. .. 00 00 09 03 E4 C3 51 48 " + value;
    }

    static final String STANDBY_OFF = broadcastMatch("00 00 00 00 00");
    static final String ANY_HEART_BEAT = broadcastMatch("04");

    /** The kit's system-broadcast write to 50001/72 naming a device. */
    static String systemBroadcastMatch(String serial, String command) {
        return "11 00 .. .. .. .. 00 00 0F 03 E4 C3 51 48 " + serial + " " + command + " 00 00 00 00";
    }

    /** The controller's own 35-octet standby-on frame to a device. */
    static String ownFrame(String serial) {
        return "11 0A 02 08 02 " + OWN_SERIAL + " 06 2C E0 " + OWN_ADDRESS + " 00 00 0F 03 E4 C3 51 48 " + serial
                + " 02 00 00 00 00";
    }

    /** One callback as the test saw it. */
    static final class Call {
        final String kind; // "disabled", "state" or "report"
        final long serial;
        final boolean flag;
        final String thread;

        Call(String kind, long serial, boolean flag) {
            this.kind = kind;
            this.serial = serial;
            this.flag = flag;
            this.thread = Thread.currentThread().getName();
        }

        @Override
        public String toString() {
            return kind + " " + Long.toHexString(serial) + " " + flag;
        }
    }

    /** Records every callback; an optional action runs inside it, before the call is recorded. */
    static class Recorder extends NativeChecks.Callbacks<Call> implements DeviceSleepModeControllerProxy.Listener {
        volatile ThrowingRunnable inside;
        final List<Throwable> insideFailures = new java.util.concurrent.CopyOnWriteArrayList<>();

        interface ThrowingRunnable {
            void run() throws Exception;
        }

        private void record(Call c) {
            try {
                ThrowingRunnable action = inside;
                if (action != null) action.run();
            } catch (Exception e) {
                insideFailures.add(e);
            } finally {
                calls.add(c);
            }
        }

        @Override
        public void onDeviceSleepModeDisabled(long serialNumber, boolean withResponse) {
            record(new Call("disabled", serialNumber, withResponse));
        }

        @Override
        public void onDeviceReceiveStateChanged(long serialNumber, boolean answered) {
            record(new Call("state", serialNumber, answered));
        }

        @Override
        public void onLocalisationReport(long serialNumber) {
            record(new Call("report", serialNumber, false));
        }
    }

    static SimulatedTransceiver sim;
    static SerialPortProxy port;
    /** What the port hands to Java, to see when the signal thread has passed a frame. */
    static final SerialPortFixture.Recorder PORT_RX = new SerialPortFixture.Recorder();
    /** The last frame of a test: a group write from 1.1.247 to 1/1/7 (source and destination octets). */
    static final String QUIET_SOURCE = "0x11F7";
    static final String QUIET_MARK = "11 F7 09 07";
    DeviceSleepModeControllerProxy controller;
    long ref;
    final Recorder recorder = new Recorder();

    @BeforeAll
    static void openPort() throws Exception {
        SerialPortFixture.ensureLogDirectory();
        sim = SimulatedTransceiver.start();
        port = new SerialPortProxy();
        port.createInstance(6); // information: the controller's send lines are written
        port.open(port.getHandle(), sim.slavePath());
        port.addListener(PORT_RX);
        port.connectPacketSignalRx(port.getHandle());
    }

    @AfterAll
    static void closePort() throws Exception {
        if (port != null && port.getHandle() != 0) port.destroyInstance(port.getHandle());
        if (sim != null) {
            try {
                assertEquals(List.of(), sim.errors(), "protocol violations seen by the transceiver");
            } finally {
                sim.close();
            }
        }
    }

    @BeforeEach
    void startController() throws Exception {
        controller = new DeviceSleepModeControllerProxy();
        controller.createInstance(port.getHandle());
        ref = controller.getHandle();
        assertTrue(ref != 0);
        controller.addListener(recorder);
    }

    @AfterEach
    void stopController() throws Exception {
        recorder.inside = null;
        try {
            if (controller != null && controller.getHandle() != 0) controller.destroyInstance(controller.getHandle());
        } finally {
            quietRadio();
        }
    }

    /**
     * Leaves nothing of a test on its way to the next one. A device's answer to the test's last
     * request (the wait-for-heart-beat of a switch-off) may still be queued in the simulator, or
     * received but not yet handed on by the port's signal thread; a controller that subscribes
     * meanwhile would hear it. So the devices and rules go, queued frames are dropped, and a
     * last frame is sent that the port hands to Java only after every frame before it.
     */
    static void quietRadio() throws Exception {
        sim.cmd("clear_rules");
        for (Object d : (List<?>) sim.cmd("devices").get("devices")) {
            sim.cmd("del_device", "ia", ((Map<?, ?>) d).get("ia"));
        }
        sim.cmd("cancel");
        sim.flush(10);
        signalThreadPassed();
    }

    /**
     * Returns once the port's signal thread has handled every frame received so far: a last
     * frame is sent, and the port hands it to Java (its slot comes first) only after the
     * controller's slot has ended with the frames before it.
     */
    static void signalThreadPassed() throws Exception {
        PORT_RX.rx.clear();
        sim.injectFields("src", QUIET_SOURCE, "dst", "1/1/7", "group", true, "apci", 0x080, "data", "00", "wait", true);
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
        for (;;) {
            byte[] b = PORT_RX.rx.poll(Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS);
            if (b == null) fail("the port never handed on the last frame");
            if (SerialPortFixture.HEX.formatHex(b).contains(QUIET_MARK)) return;
        }
    }

    /** Inside a callback: stop the heart beat, then destroy the controller; each refusal is recorded. */
    Recorder.ThrowingRunnable stopAndDestroyInside() {
        return () -> {
            try {
                controller.stopHeartBeat(ref);
            } catch (Exception e) {
                recorder.insideFailures.add(e);
            }
            controller.destroyInstance(ref);
        };
    }

    // --- devices on the radio -------------------------------------------------------

    /** Serial number "00 FA 00 00 00 nn" as a Java long and in hex. */
    static long serial(int n) {
        return 0x00FA00000000L | n;
    }

    static String serialHex(int n) {
        return String.format("00 FA 00 00 00 %02X", n);
    }

    static String address(int n) {
        return "1.1." + n;
    }

    /** A sleeping device n (individual address 1.1.n); extra simulator fields follow. */
    static void sleeper(int n, Object... fields) {
        Object[] kv = new Object[4 + fields.length];
        kv[0] = "ia";
        kv[1] = address(n);
        kv[2] = "sn";
        kv[3] = serialHex(n);
        System.arraycopy(fields, 0, kv, 4, fields.length);
        sim.cmd("sleeper", kv);
    }

    /** Device n sends a system broadcast with its serial number in the RF information. */
    static void heard(int n, Object... fields) {
        Object[] kv = new Object[2 + fields.length + 2];
        kv[0] = "ia";
        kv[1] = address(n);
        System.arraycopy(fields, 0, kv, 2, fields.length);
        kv[kv.length - 2] = "wait";
        kv[kv.length - 1] = true;
        sim.cmd("sleeper_send", kv);
    }

    @SuppressWarnings("unchecked")
    static Map<String, Object> state(int n) {
        return sim.cmd("device_state", "ia", address(n));
    }

    @SuppressWarnings("unchecked")
    static List<Map<String, Object>> heardBy(int n) {
        return (List<Map<String, Object>>) state(n).get("heard");
    }

    static DeviceSleepModeData sleeping(int n, boolean heartBeatMode) {
        return new DeviceSleepModeData(serial(n), 0x1100 | n, true, heartBeatMode);
    }

    static DeviceSleepModeData powered(int n) {
        return new DeviceSleepModeData(serial(n), 0x1100 | n, false, false);
    }

    /** Waits until count frames of the library match, and returns every match since. */
    static List<String> awaitHost(String match, int count, double seconds, long since) {
        sim.waitFrames("host", "data", match, count, seconds, since);
        return sim.hostCemi(match, since);
    }

    /** Frames of the library that match, since the mark. */
    static List<String> host(String match, long since) {
        return sim.hostCemi(match, since);
    }

    // --- checks ---------------------------------------------------------------------

    /** Every telegram recorded so far goes through tshark's cEMI dissector without a malformed one. */
    static void assertPcapClean(String name) throws Exception {
        NativeChecks.Dissection d = NativeChecks.dissect(sim);
        if (d == null) return;
        assertTrue(!d.text().contains("Malformed"), "tshark found a malformed frame:\n" + d.text());
    }

    static List<Long> longs(long... values) {
        List<Long> out = new ArrayList<>();
        for (long v : values) out.add(v);
        return out;
    }
}
