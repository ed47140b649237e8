package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.adapterMessage;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import org.junit.jupiter.api.Test;

/** Group values from Java: setData, writeToBus, readFromBus, readOnInit, clear. */
class ObjectServerGroupValueTest extends ObjectServerTestBase {
    private static final String SET = "void ObjectServerJniAdapter::setData(JNIEnv*, _jobject*, jint, _jbyteArray*)";
    private static final String WRITE =
            "void ObjectServerJniAdapter::writeToBus(JNIEnv*, _jobject*, jint, _jbyteArray*, jboolean)";
    private static final String READ = "_jobject* ObjectServerJniAdapter::readFromBus(JNIEnv*, _jobject*, jint)";
    private static final String NOT_FOUND = "ComObject was not found in the Object Store";
    private static final String FORMAT =
            "ComObject data format mismatch (datapoint size mismatch): ComObject Data Size mismatch";

    @Test
    void writeToBusSendsTheGroupWriteAsSystemBroadcastWithThePriority() throws Exception {
        ComObject oneByte = busObject(1, 7);
        oneByte.setPriority(1);
        addWithSendAddress(oneByte, "ga1", 0x0901);
        addWithSendAddress(busObject(2, 0), "ga2", 0x0902); // 1 bit: value in the APCI octet
        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);

        long mark = sim.mark();
        server.writeToBus(ref, 1, bytes(0x2A), false);
        server.writeToBus(ref, 2, bytes(0xFF), false);
        // ctrl1 0x84: standard frame, system broadcast, priority normal; 0x8C: priority low.
        assertEquals(List.of("11 00 84 E0 00 00 09 01 02 00 80 2A", "11 00 8C E0 00 00 09 02 01 00 81"),
                sim.hostCemi("11", mark));
        List<Call> calls = recorder.drain();
        assertEquals("[event 5 [1], event 6 [1], event 5 [2], event 6 [2]]", calls.toString());
        for (Call c : calls) assertEquals(Thread.currentThread(), c.thread);

        // Unchanged value: nothing without force; with force one write and event 6 only.
        mark = sim.mark();
        server.writeToBus(ref, 1, bytes(0x2A), false);
        assertEquals(List.of(), sim.hostCemi("11", mark));
        assertEquals(List.of(), recorder.drain());
        server.writeToBus(ref, 1, bytes(0x2A), true);
        assertEquals(List.of("11 00 84 E0 00 00 09 01 02 00 80 2A"), sim.hostCemi("11", mark));
        assertEquals("[event 6 [1]]", recorder.drain().toString());
    }

    @Test
    void valuesWithoutTransmitFlagAreStoredButNotSent() throws Exception {
        ComObject quiet = busObject(3, 7);
        quiet.setTransmitFlag(false);
        addWithSendAddress(quiet, "ga3", 0x0903);
        long mark = sim.mark();
        server.writeToBus(ref, 3, bytes(0x11), false);
        server.setData(ref, 3, bytes(0x12));
        assertArrayEquals(bytes(0x12), server.getData(ref, 3).getValue());
        // readFromBus without the flag returns at once with the stored value.
        assertArrayEquals(bytes(0x12), server.readFromBus(ref, 3).getValue());
        assertEquals(List.of(), sim.hostCemi("11", mark));
    }

    @Test
    void errorsOfValuesReachJavaByClass() throws Exception {
        server.addComObject(ref, busObject(1, 7));
        server.addComObject(ref, busObject(2, 7)); // both flags, no send association
        assertRaises(ComObjectNotFoundException.class, adapterMessage(SET, NOT_FOUND, 12290),
                () -> server.setData(ref, 9, bytes(1)));
        assertRaises(ComObjectNotFoundException.class, adapterMessage(WRITE, NOT_FOUND, 12290),
                () -> server.writeToBus(ref, 9, bytes(1), true));
        assertRaises(ComObjectNotFoundException.class, adapterMessage(READ, NOT_FOUND, 12290),
                () -> server.readFromBus(ref, 9));
        for (byte[] bad : new byte[][] {null, new byte[0], bytes(1, 2)}) {
            assertRaises(ComObjectDataFormatException.class, adapterMessage(SET, FORMAT, 12291),
                    () -> server.setData(ref, 1, bad));
            assertRaises(ComObjectDataFormatException.class, adapterMessage(WRITE, FORMAT, 12291),
                    () -> server.writeToBus(ref, 1, bad, true));
        }
        assertRaises(ObjectServerFailedException.class, adapterMessage(WRITE, "No association exists", 12295),
                () -> server.writeToBus(ref, 2, bytes(5), false));
        assertArrayEquals(bytes(5), server.getData(ref, 2).getValue()); // stored before the send failed
        assertRaises(ObjectServerFailedException.class, adapterMessage(READ, "No association exists", 12295),
                () -> server.readFromBus(ref, 2));
        assertRaises(ObjectServerFailedException.class,
                adapterMessage("void ObjectServerJniAdapter::readOnInit(JNIEnv*, _jobject*, jint)",
                        "No association exists", 12295),
                () -> {
                    ComObject init = busObject(4, 7);
                    init.setReadOnInitFlag(true);
                    server.addComObject(ref, init);
                    server.readOnInit(ref, 0);
                });
    }

    @Test
    void aPortErrorOrANegativeConfirmationReachesJavaWithItsCode() throws Exception {
        addWithSendAddress(busObject(1, 7), "ga1", 0x0901);
        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);
        sim.ldataCon("none", 1, 0); // the port gives up waiting for its confirmation
        ObjectServerFailedException e = assertThrows(ObjectServerFailedException.class,
                () -> server.writeToBus(ref, 1, bytes(0x33), false));
        assertEquals(ObjectServerFailedException.class, e.getClass());
        assertTrue(e.getMessage().startsWith(WRITE + ": "), e.getMessage());
        assertTrue(e.getMessage().endsWith(" ErrorCode (0x100a)\n"), e.getMessage());
        assertArrayEquals(bytes(0x33), server.getData(ref, 1).getValue());
        assertEquals("[event 5 [1]]", recorder.drain().toString()); // no event 6

        sim.ldataCon("negative", 1, 0); // the transceiver could not send it
        e = assertThrows(ObjectServerFailedException.class, () -> server.writeToBus(ref, 1, bytes(0x34), false));
        assertEquals(adapterMessage(WRITE, "zadodeAccess exception: Negative L_Data.con", 0x1000), e.getMessage());
        assertEquals("[event 5 [1]]", recorder.drain().toString()); // no event 6
    }

    @Test
    void readFromBusTakesTheResponseAndReadOnInitReadsOnlyObjectsWithoutValue() throws Exception {
        ComObject o = busObject(1, 8); // 2 bytes
        addWithSendAddress(o, "ga1", 0x0A01);
        ComObject init = busObject(2, 7);
        init.setReadOnInitFlag(true);
        addWithSendAddress(init, "ga2", 0x0A02);
        ComObject hasValue = busObject(3, 7);
        hasValue.setReadOnInitFlag(true);
        hasValue.setValue(bytes(9));
        addWithSendAddress(hasValue, "ga3", 0x0A03);
        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);

        long mark = sim.mark();
        CompletableFuture<Void> device = answerRead(mark, "0A 01", "12 34");
        ComObject answered = server.readFromBus(ref, 1);
        device.get();
        assertArrayEquals(bytes(0x12, 0x34), answered.getValue());
        List<Call> calls = recorder.drain();
        assertEquals("[event 5 [1], event 9 [1], event 10 [1]]", calls.toString());
        assertTrue(calls.get(0).thread != Thread.currentThread(), "response events come from the radio");
        assertEquals(Thread.currentThread(), calls.get(2).thread);

        mark = sim.mark();
        device = answerRead(mark, "0A 02", "77");
        server.readOnInit(ref, 0);
        device.get();
        assertArrayEquals(bytes(0x77), server.getData(ref, 2).getValue());
        // Only object 2 was read: object 1 and 3 hold values.
        assertEquals(List.of("11 00 8C E0 00 00 0A 02 01 00 00"), sim.hostCemi("11", mark));
    }

    @Test
    void clearEmptiesTheStoreWithoutCallback() throws Exception {
        addWithSendAddress(busObject(1, 7), "ga1", 0x0901);
        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);
        server.clear(ref);
        assertEquals(List.of(), recorder.drain());
        assertRaises(ComObjectNotFoundException.class, adapterMessage(SET, NOT_FOUND, 12290),
                () -> server.setData(ref, 1, bytes(1)));
        server.addGroupAddress(ref, "ga1", 0x0901, "again"); // group addresses went too
    }

    /** A simulated device that answers the next group read to the address with a response. */
    private CompletableFuture<Void> answerRead(long mark, String address, String value) {
        return CompletableFuture.runAsync(() -> {
            sim.waitHostCemi("11 00 .. .. 00 00 " + address + " 01 00 00", 3, mark);
            List<Object> fields = new ArrayList<>(List.of("src", "0x1105", "dst", Integer.parseInt(address.replace(" ", ""), 16),
                    "group", true, "apci", 0x040, "data", value, "wait", true));
            sim.injectFields(fields.toArray());
        });
    }
}
