package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.hex;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;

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
    static class Recorder extends NativeChecks.Callbacks<Call> implements ObjectServerProxy.Listener {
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
}
