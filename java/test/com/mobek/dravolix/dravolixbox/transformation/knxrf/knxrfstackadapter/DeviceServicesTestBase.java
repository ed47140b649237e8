package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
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

    /** Asserts the exact class and message of a Java exception raised by the call. */
    static <T extends Throwable> T assertRaises(Class<T> type, String message, Executable call) {
        T e = assertThrows(type, call);
        assertEquals(type, e.getClass(), "exception class");
        assertEquals(message, e.getMessage());
        return e;
    }

    /** The message of an exception raised by an adapter operation, name part included. */
    static String adapterMessage(String signature, String displayText, int code) {
        String text = signature + ": " + displayText + " ErrorCode (0x" + Integer.toHexString(code) + ")";
        if (code >= 0x2001 && code <= 0x2FFF) text += " = " + codeName(code);
        return text + "\n";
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

    static String logText() throws Exception {
        Path p = Paths.get("log", "logfile_knxrfstack.txt");
        return Files.exists(p) ? new String(Files.readAllBytes(p), StandardCharsets.UTF_8) : "";
    }

    /** Waits until the log holds the text (lines may be written by a native thread). */
    static void assertLogged(String text) throws Exception {
        for (int i = 0; i < 250; i++) {
            if (logText().contains(text)) return;
            Thread.sleep(20);
        }
        fail("not in the log: " + text);
    }

    static void assertNotLogged(String text) throws Exception {
        assertFalse(logText().contains(text), "in the log: " + text);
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

    // --- bytes ----------------------------------------------------------------------

    static byte[] bytes(int... octets) {
        byte[] b = new byte[octets.length];
        for (int i = 0; i < octets.length; i++) b[i] = (byte) octets[i];
        return b;
    }

    static String hex(byte[] bytes) {
        StringBuilder b = new StringBuilder();
        for (byte o : bytes) {
            if (b.length() > 0) b.append(' ');
            b.append(String.format("%02X", o & 0xFF));
        }
        return b.toString();
    }

    static void sleep(long ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void assertNoMalformedTelegrams() throws Exception {
        Path tshark = Paths.get("/usr/bin/tshark");
        assertTrue(Files.isExecutable(tshark), "tshark is needed (scripts/install-deps.sh installs it)");
        Path pcap = Files.createTempFile("device-services", ".pcap");
        try {
            sim.writePcap(pcap.toString());
            Process p = new ProcessBuilder(tshark.toString(), "-r", pcap.toString(), "-V")
                    .redirectErrorStream(true).start();
            String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            assertTrue(p.waitFor(120, TimeUnit.SECONDS));
            assertEquals(0, p.exitValue(), out);
            assertFalse(out.contains("Malformed"), "tshark found a malformed telegram");
        } finally {
            Files.deleteIfExists(pcap);
        }
    }
}
