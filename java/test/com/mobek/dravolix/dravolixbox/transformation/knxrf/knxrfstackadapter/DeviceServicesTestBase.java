package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.function.Executable;

/**
 * A device-services proxy on a serial port opened on the simulated transceiver, with the
 * scripted radio device 1.1.5. The simulator and the port serve every test of a class; each
 * test gets its own proxy, and its rules and confirmation settings are cleared after it. The
 * telegrams of a class are dissected by tshark at its end: none may be malformed.
 */
abstract class DeviceServicesTestBase {
    static final String EXPORT = "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceServicesProxy_";
    static final String ADAPTER = "DeviceServicesJniAdapter::";
    /** The device every test talks to, and the head of every request to it (cEMI, up to the length octet). */
    static final int DEVICE = 0x1105;
    static final String TO_DEVICE = "11 00 9C 60 00 00 11 05";

    static SimulatedTransceiver sim;
    static SerialPortProxy port;
    DeviceServicesProxy proxy;
    long ref;

    @BeforeAll
    static void openPort() throws Exception {
        Files.createDirectories(Paths.get("log"));
        sim = SimulatedTransceiver.start();
        port = new SerialPortProxy();
        port.createInstance(6); // information: the adapter's service lines are written
        port.open(port.getHandle(), sim.slavePath());
    }

    @AfterAll
    static void closePort() throws Exception {
        try {
            if (sim != null) assertNoMalformedTelegrams();
        } finally {
            if (port != null && port.getHandle() != 0) port.destroyInstance(port.getHandle());
            if (sim != null) sim.close();
        }
    }

    @BeforeEach
    void createProxy() throws Exception {
        sim.cmd("device", "ia", "1.1.5", "sn", "00 FA 10 00 00 05", "name", "test device");
        proxy = new DeviceServicesProxy();
        proxy.createInstance(port.getHandle());
        ref = proxy.getHandle();
        assertNotEquals(0, ref);
    }

    @AfterEach
    void destroyProxy() throws Exception {
        try {
            if (proxy != null && proxy.getHandle() != 0) proxy.destroyInstance(proxy.getHandle());
        } finally {
            sim.cmd("clear_rules");
            sim.cmd("ldata_con", "mode", "positive", "default", true);
            sim.cmd("cancel");
        }
    }

    // --- the radio ------------------------------------------------------------------

    /** The device 1.1.5 with these properties ("OI/PID" to hex). */
    static void device(Object... properties) {
        Map<String, Object> props = new LinkedHashMap<>();
        for (int i = 0; i < properties.length; i += 2) props.put((String) properties[i], properties[i + 1]);
        sim.cmd("device", "ia", "1.1.5", "sn", "00 FA 10 00 00 05", "properties", props);
    }

    /** Answers the next request with the APCI (10 bits) by one telegram of the reply APCI and data. */
    static void answer(int requestApci, int replyApci, String dataHex) {
        sim.cmd("rule", "match", Map.of("apci", requestApci), "times", 1,
                "reply", Map.of("apci", replyApci, "data", dataHex));
    }

    /** Swallows the next request with the APCI: nobody answers. */
    static void silence(int requestApci) {
        sim.cmd("rule", "match", Map.of("apci", requestApci), "times", 1, "reply", List.of());
    }

    /** The L_Data.req telegrams the library sent since the mark, as cEMI hex. */
    static List<String> sentSince(long mark) {
        return sim.hostCemi("11", mark);
    }

    /** Asserts that the library sent exactly these L_Data.req telegrams since the mark. */
    static void assertSent(long mark, String... cemi) {
        List<String> expected = new ArrayList<>(List.of(cemi));
        List<String> seen = new ArrayList<>();
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(5);
        while (System.nanoTime() < deadline) {
            seen = sentSince(mark);
            if (seen.size() >= expected.size()) break;
            sleep(10);
        }
        assertEquals(expected, seen);
    }

    static void assertNothingSent(long mark) {
        assertEquals(List.of(), sentSince(mark));
    }

    // --- exceptions and the log -----------------------------------------------------

    /** The message of an exception raised by an adapter operation, name part included. */
    static String adapterMessage(String signature, String displayText, int code) {
        String text = NativeChecks.adapterMessage(signature, displayText, code);
        if (code < 0x2001 || code > 0x2FFF) return text;
        return text.substring(0, text.length() - 1) + " = " + codeName(code) + "\n";
    }

    static String codeName(int code) {
        String[] names = {"UnknownServiceType", "ServicePortNotSet", "OperationCancelled", "NoResponseFromDevice",
            "InvalidInputParameter", "DeviceError", "ObjectTypeNotSupported", "PropertyIdNotSupported",
            "NoDeviceInProgMode", "MoreDevicesInProgMode", "WriteIndAddrFailed", "WriteDomainAddrFailed",
            "AccessPortNotSet"};
        int i = code - 0x2001;
        return i < names.length ? "ServicesErrorCodes::" + names[i] : "Unknown ServicesErrorCodes Error Code";
    }

    static String invalidInput(String signature, String key) {
        return adapterMessage(signature, "Invalid input parameter: " + key, 8197);
    }

    // --- confirmations --------------------------------------------------------------

    /** Runs the call with the transmit thread on, so that a missing confirmation is the service's own. */
    static void withTxThread(Executable call) throws Throwable {
        port.startTxThread(port.getHandle(), 0);
        try {
            call.execute();
        } finally {
            port.stopTxThread(port.getHandle());
        }
    }

    static void sleep(long ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void assertNoMalformedTelegrams() throws Exception {
        NativeChecks.Dissection d = NativeChecks.dissect(sim);
        assertNotNull(d, "tshark is needed (scripts/install-deps.sh installs it)");
        assertEquals(0, d.exitValue(), d.text());
        assertFalse(d.text().contains("Malformed"), "tshark found a malformed telegram");
    }
}
