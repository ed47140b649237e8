package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.function.Executable;

/**
 * A serial port opened on the simulated transceiver, shared by the tests of a class, and a
 * broadcast proxy on it for each test. Devices and rules are cleared
 * between tests.
 */
abstract class BroadcastTestBase {
    static final String PACKAGE = "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_";
    static final String BSP = PACKAGE + "BroadcastServicesProxy_";
    static final String SBSP = PACKAGE + "SystemBroadcastServicesProxy_";

    static SimulatedTransceiver sim;
    static SerialPortProxy port;
    BroadcastServicesProxy broadcast;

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
        if (port != null && port.getHandle() != 0) port.destroyInstance(port.getHandle());
        if (sim != null) sim.close();
    }

    @BeforeEach
    void createProxies() throws Exception {
        broadcast = new BroadcastServicesProxy();
        broadcast.createInstance(port.getHandle());
    }

    @AfterEach
    void destroyProxies() throws Exception {
        try {
            if (broadcast.getHandle() != 0) broadcast.destroyInstance(broadcast.getHandle());
        } finally {
            for (Object d : (List<?>) sim.cmd("devices").get("devices")) {
                sim.cmd("del_device", "ia", ((java.util.Map<?, ?>) d).get("ia"));
            }
            sim.cmd("clear_rules");
            sim.cmd("ldata_con", "mode", "positive", "default", true);
        }
    }

    long b() {
        return broadcast.getHandle();
    }

    /** Asserts that `call` raises exactly `type` with exactly `message`. */
    static void assertRaises(Class<? extends Throwable> type, String message, Executable call) {
        Throwable t = assertThrows(Throwable.class, call);
        assertEquals(type, t.getClass(), () -> "raised " + t);
        assertEquals(message, t.getMessage());
    }

    /** The message an adapter operation raises: signature, display text, code in hex. */
    static String adapterMessage(String signature, String displayText, String hexCode) {
        return SerialPortFixture.adapterMessage(signature, displayText, hexCode);
    }

    /** The library's L_Data.req frames (cEMI hex) written since `mark`. */
    static List<String> requests(long mark) {
        return sim.hostCemi("11", mark);
    }
}
