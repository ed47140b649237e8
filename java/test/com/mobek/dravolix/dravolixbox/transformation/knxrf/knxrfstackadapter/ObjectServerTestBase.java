package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.function.Executable;

/**
 * An object server on a serial port opened on the simulated transceiver, with a recorder of
 * its callbacks. The simulator and the port serve every test of a class; every test gets its
 * own server and recorder.
 */
abstract class ObjectServerTestBase {
    static final String PREFIX = "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_ObjectServerProxy_";
    static final String ON_EVENT = "void ObjectServerJniAdapter::onEvent(const std::vector<std::tr1::shared_ptr"
            + "<zadode::objectserver::ComObject>, std::allocator<std::tr1::shared_ptr<zadode::objectserver::ComObject> > >&, int)";
    /** The transceiver's serial number in the simulator's default property table. */
    static final String OWN_SERIAL = "00 FA 01 02 03 04";

    /** One callback as the test saw it. */
    static final class Call {
        final String kind; // "write" or "event"
        final int code;    // 7 for writes
        final List<Integer> numbers = new ArrayList<>();
        final List<byte[]> values = new ArrayList<>();
        final List<ComObject> objects = new ArrayList<>();
        final Thread thread;

        Call(String kind, int code) {
            this.kind = kind;
            this.code = code;
            this.thread = Thread.currentThread();
        }

        @Override
        public String toString() {
            return kind + " " + code + " " + numbers;
        }
    }

    /** Records every callback; an optional action runs inside it, before the call is recorded. */
    static class Recorder implements ObjectServerProxy.Listener {
        final BlockingQueue<Call> calls = new LinkedBlockingQueue<>();
        volatile Runnable onWrite;
        volatile Runnable onAnyEvent;

        @Override
        public void onGroupValueWriteInd(byte[] value, int number) {
            Call c = new Call("write", 7);
            c.numbers.add(number);
            c.values.add(value);
            run(onWrite, c);
        }

        @Override
        public void onEvent(List<ComObject> objects, int event) {
            Call c = new Call("event", event);
            for (ComObject o : objects) {
                c.numbers.add(o.getNumber());
                c.values.add(o.getValue());
                c.objects.add(o);
            }
            run(onAnyEvent, c);
        }

        private void run(Runnable action, Call c) {
            try {
                if (action != null) action.run();
            } finally {
                calls.add(c);
            }
        }

        Call next(double seconds) throws InterruptedException {
            Call c = calls.poll((long) (seconds * 1000), TimeUnit.MILLISECONDS);
            if (c == null) fail("no callback within " + seconds + " s");
            return c;
        }

        /** Waits for count calls and hands them back in order. */
        List<Call> take(int count, double seconds) throws InterruptedException {
            List<Call> out = new ArrayList<>();
            for (int i = 0; i < count; i++) out.add(next(seconds));
            return out;
        }

        /** The calls that arrived so far, and nothing more. */
        List<Call> drain() {
            List<Call> out = new ArrayList<>();
            calls.drainTo(out);
            return out;
        }
    }

    static SimulatedTransceiver sim;
    static SerialPortProxy port;
    ObjectServerProxy server;
    long ref;
    final Recorder recorder = new Recorder();

    @BeforeAll
    static void openPort() throws Exception {
        sim = SimulatedTransceiver.start();
        port = new SerialPortProxy();
        port.createInstance(6); // log level information: the adapter's information lines are written
        port.open(port.getHandle(), sim.slavePath());
    }

    @AfterAll
    static void closePort() throws Exception {
        if (port != null && port.getHandle() != 0) port.destroyInstance(port.getHandle());
        if (sim != null) sim.close();
    }

    @BeforeEach
    void startServer() throws Exception {
        server = newServer();
        ref = server.getHandle();
        server.addListener(recorder);
    }

    ObjectServerProxy newServer() throws Exception {
        ObjectServerProxy s = new ObjectServerProxy();
        s.createInstance(port.getHandle(), ":memory:", new ComObject());
        assertTrue(s.getHandle() != 0);
        return s;
    }

    @AfterEach
    void stopServer() throws Exception {
        if (server != null && server.getHandle() != 0) server.destroyInstance(server.getHandle());
    }

    // --- group objects --------------------------------------------------------------

    static ComObject object(int number, int objectSize) {
        ComObject o = new ComObject();
        o.setId("co" + number);
        o.setName("object " + number);
        o.setNumber(number);
        o.setObjectSize(objectSize);
        return o;
    }

    /** A group object that takes part in all traffic: every flag set. */
    static ComObject busObject(int number, int objectSize) {
        ComObject o = object(number, objectSize);
        o.setReadFlag(true);
        o.setWriteFlag(true);
        o.setCommunicationFlag(true);
        o.setTransmitFlag(true);
        o.setUpdateFlag(true);
        o.setPriority(3);
        return o;
    }

    /** Adds the object and a group address that it sends on. */
    void addWithSendAddress(ComObject o, String gaId, int address) throws Exception {
        server.addComObject(ref, o);
        server.addGroupAddress(ref, gaId, address, "ga " + gaId);
        server.setAssociations(ref, o.getNumber(), gaId, new ArrayList<>());
    }

    // --- radio ----------------------------------------------------------------------

    /** Injects an A_GroupValue_Write from a radio device to the group address. */
    void injectWrite(int groupAddress, String dataHex) {
        sim.injectFields("src", "0x1105", "dst", groupAddress, "group", true, "apci", 0x080, "data", dataHex,
                "wait", true);
    }

    /** Waits until the stored value of the object is the given one (the radio is handled on its own thread). */
    void awaitValue(int number, byte[] value) throws Exception {
        for (int i = 0; i < 250; i++) {
            if (java.util.Arrays.equals(value, server.getData(ref, number).getValue())) return;
            Thread.sleep(20);
        }
        fail("group object " + number + " never took " + hex(value));
    }

    static String hex(int... octets) {
        StringBuilder b = new StringBuilder();
        for (int o : octets) {
            if (b.length() > 0) b.append(' ');
            b.append(String.format("%02X", o & 0xFF));
        }
        return b.toString();
    }

    static String hex(byte[] bytes) {
        StringBuilder b = new StringBuilder();
        for (byte o : bytes) {
            if (b.length() > 0) b.append(' ');
            b.append(String.format("%02X", o & 0xFF));
        }
        return b.toString();
    }

    static byte[] bytes(int... octets) {
        byte[] b = new byte[octets.length];
        for (int i = 0; i < octets.length; i++) b[i] = (byte) octets[i];
        return b;
    }

    // --- exceptions and the log -----------------------------------------------------

    /** Asserts the exact class and message of a Java exception raised by the call. */
    static <T extends Throwable> T assertRaises(Class<T> type, String message, Executable call) {
        T e = assertThrows(type, call);
        assertEquals(type, e.getClass(), "exception class");
        assertEquals(message, e.getMessage());
        return e;
    }

    /** The message of an exception raised by an adapter operation. */
    static String adapterMessage(String signature, String displayText, int code) {
        return signature + ": " + displayText + " ErrorCode (0x" + Integer.toHexString(code) + ")\n";
    }

    static Path logFile() {
        return Paths.get("log", "logfile_knxrfstack.txt");
    }

    static String logText() throws Exception {
        Path p = logFile();
        return Files.exists(p) ? new String(Files.readAllBytes(p), StandardCharsets.UTF_8) : "";
    }

    /** Waits until the log holds the text (log lines may be written by a native thread). */
    static void assertLogged(String text) throws Exception {
        for (int i = 0; i < 250; i++) {
            if (logText().contains(text)) return;
            Thread.sleep(20);
        }
        fail("not in the log: " + text);
    }
}
