package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertBadHandlesRefused;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.Native;
import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;

/**
 * A serial port opened on the simulated transceiver, shared by the tests of a class, and a
 * broadcast and a system-broadcast proxy on it for each test. Simulated devices, rules and
 * confirmation rules are cleared between tests.
 */
abstract class BroadcastTestBase {
    static final String PACKAGE = "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_";
    static final String BSP = PACKAGE + "BroadcastServicesProxy_";
    static final String SBSP = PACKAGE + "SystemBroadcastServicesProxy_";

    static SimulatedTransceiver sim;
    static SerialPortProxy port;
    BroadcastServicesProxy broadcast;
    SystemBroadcastServicesProxy system;

    @BeforeAll
    static void openPort() throws Exception {
        SerialPortFixture.ensureLogDirectory();
        sim = SimulatedTransceiver.start();
        port = new SerialPortProxy();
        port.createInstance(6); // information: the adapters' property lines are written
        port.open(port.getHandle(), sim.slavePath());
    }

    @AfterAll
    static void closePort() throws Exception {
        try {
            if (port != null && port.getHandle() != 0) port.destroyInstance(port.getHandle());
            if (sim != null) assertCleanDissection();
        } finally {
            if (sim != null) sim.close();
        }
    }

    /**
     * Every telegram the simulator recorded for the class, dissected by tshark: none malformed,
     * no expert error or warning. Skipped where tshark is missing.
     */
    static void assertCleanDissection() throws Exception {
        NativeChecks.Dissection d = NativeChecks.dissect(sim);
        if (d == null) return;
        String text = d.text();
        assertEquals(0, d.exitValue(), text);
        org.junit.jupiter.api.Assertions.assertTrue(text.contains("cEMI"), text);
        for (String bad : List.of("Malformed", "Expert Info (Error", "Expert Info (Warning")) {
            int at = text.indexOf(bad);
            org.junit.jupiter.api.Assertions.assertEquals(-1, at,
                    () -> text.substring(Math.max(0, at - 2000), Math.min(text.length(), at + 200)));
        }
    }

    @BeforeEach
    void createProxies() throws Exception {
        broadcast = new BroadcastServicesProxy();
        broadcast.createInstance(port.getHandle());
        system = new SystemBroadcastServicesProxy();
        system.createInstance(port.getHandle());
    }

    @AfterEach
    void destroyProxies() throws Exception {
        try {
            if (broadcast.getHandle() != 0) broadcast.destroyInstance(broadcast.getHandle());
            if (system.getHandle() != 0) system.destroyInstance(system.getHandle());
        } finally {
            sim.cmd("clear_rules");
            sim.cmd("pm_clear");
            sim.cmd("rf_clear");
            sim.cmd("ldata_con", "mode", "positive", "default", true);
        }
    }

    long b() {
        return broadcast.getHandle();
    }

    long s() {
        return system.getHandle();
    }

    /** Each native refuses handle 0 and a handle without low word with the proxy's texts; nothing is sent. */
    static void assertHandleChecks(java.util.function.LongFunction<List<Native>> natives,
            Class<? extends Throwable> failure, String refZeroText, String noAdapterText) throws Exception {
        long mark = sim.mark();
        assertBadHandlesRefused(natives, failure, refZeroText, noAdapterText);
        assertEquals(List.of(), requests(mark));
    }

    /** The message an adapter operation raises: signature, display text, code in hex. */
    static String adapterMessage(String signature, String displayText, String hexCode) {
        return SerialPortFixture.adapterMessage(signature, displayText, hexCode);
    }

    /** The library's L_Data.req frames (cEMI hex) written since `mark`. */
    static List<String> requests(long mark) {
        return sim.hostCemi("11", mark);
    }

    /** The TPDU (from the TPCI octet on) of each L_Data.req written since `mark`. */
    static List<String> requestTpdus(long mark) {
        List<String> out = new java.util.ArrayList<>();
        for (String cemi : requests(mark)) {
            byte[] b = SerialPortFixture.bytes(cemi);
            int pos = 2 + (b[1] & 0xFF) + 7; // message code, add-info length, add-info, ctrl1..length
            out.add(SerialPortFixture.HEX.formatHex(b, pos, b.length));
        }
        return out;
    }

    /** A device of the simulator's programming-mode set (see tests/sim/PROTOCOL.md). */
    static void device(String sn, int ia, String doa, boolean progMode, Object... more) {
        Object[] fields = {"sn", sn, "ia", ia, "doa", doa, "prog_mode", progMode};
        Object[] all = java.util.Arrays.copyOf(fields, fields.length + more.length);
        System.arraycopy(more, 0, all, fields.length, more.length);
        sim.cmd("pm_device", all);
    }

    /** The simulator's programming-mode devices as they are now, by serial number. */
    static java.util.Map<String, java.util.Map<?, ?>> devices() {
        java.util.Map<String, java.util.Map<?, ?>> out = new java.util.HashMap<>();
        for (Object d : (List<?>) sim.cmd("pm_devices").get("devices")) {
            java.util.Map<?, ?> m = (java.util.Map<?, ?>) d;
            out.put((String) m.get("sn"), m);
        }
        return out;
    }
}
