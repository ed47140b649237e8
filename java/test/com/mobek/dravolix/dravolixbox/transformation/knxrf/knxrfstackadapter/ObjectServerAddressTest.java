package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.adapterMessage;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedList;
import java.util.List;
import org.junit.jupiter.api.Test;

/** Group addresses and associations from Java. */
class ObjectServerAddressTest extends ObjectServerTestBase {
    private static final String ADD = "void ObjectServerJniAdapter::addGroupAddress(JNIEnv*, _jobject*, _jstring*, jint, _jstring*)";
    private static final String ADD_SN =
            "void ObjectServerJniAdapter::addGroupAddress(JNIEnv*, _jobject*, _jstring*, jint, _jstring*, jlong)";
    private static final String REMOVE = "void ObjectServerJniAdapter::removeGroupAddress(JNIEnv*, _jobject*, _jstring*)";
    private static final String SET =
            "void ObjectServerJniAdapter::setAssociations(JNIEnv*, _jobject*, jint, _jstring*, _jobject*)";
    private static final String GET = "_jobject* ObjectServerJniAdapter::getAssociations(JNIEnv*, _jobject*, jint)";
    private static final String REMOVE_ASSOC = "void ObjectServerJniAdapter::removeAssociations(JNIEnv*, _jobject*, jint)";

    @Test
    void addressesAreNarrowedToSixteenBitsOnTheWire() throws Exception {
        addWithSendAddress(busObject(1, 7), "big", 70000);
        ComObject minus = busObject(2, 7);
        server.addComObject(ref, minus);
        server.addGroupAddress(ref, "minus", -1, "all ones", 0x00FA01020304L);
        server.setAssociations(ref, 2, "minus", new ArrayList<>());
        long mark = sim.mark();
        server.writeToBus(ref, 1, bytes(1), false);
        server.writeToBus(ref, 2, bytes(2), false);
        assertEquals(List.of("11 00 8C E0 00 00 11 70 02 00 80 01", "11 00 8C E0 00 00 FF FF 02 00 80 02"),
                sim.hostCemi("11", mark));
        // The log line shows the int as passed and the serial number's six bytes.
        assertLogged(ADD_SN + ": id: minus name: all ones address: -1 serialNumber: 00 FA 01 02 03 04");
    }

    @Test
    void serialNumberFiltersTheSenderAndZeroMeansSixZeroOctets() throws Exception {
        server.addComObject(ref, busObject(1, 7));
        server.addComObject(ref, busObject(2, 7));
        server.addComObject(ref, busObject(3, 7));
        server.addGroupAddress(ref, "any", 0x0B01, "any sender");
        server.addGroupAddress(ref, "sn", 0x0B02, "one sender", 0xFFFF_0011_2233_4455L); // high bits ignored
        server.addGroupAddress(ref, "zero", 0x0B03, "zero sender", 0L);
        server.setAssociations(ref, 1, "any", new ArrayList<>());
        server.setAssociations(ref, 2, "sn", new ArrayList<>());
        server.setAssociations(ref, 3, "zero", new ArrayList<>());
        server.connectEventSignal(ref);

        for (int ga : new int[] {0x0B01, 0x0B02, 0x0B03}) {
            // A plain group write from the radio, without the sender's serial number.
            sim.injectFields("src", "0x1105", "dst", ga, "group", true, "apci", 0x080, "data", "21", "wait", true);
        }
        for (String sn : new String[] {"00 11 22 33 44 55", "00 00 00 00 00 00", "00 11 22 33 44 56"}) {
            sim.injectFields("src", "0x1105", "dst", 0x0B02, "group", true, "system_broadcast", true, "rf", true,
                    "sn", sn, "apci", 0x080, "data", "22", "wait", true);
            sim.injectFields("src", "0x1105", "dst", 0x0B03, "group", true, "system_broadcast", true, "rf", true,
                    "sn", sn, "apci", 0x080, "data", "23", "wait", true);
        }
        // A last write that object 1 takes shows that every frame before it was handled.
        sim.injectFields("src", "0x1105", "dst", 0x0B01, "group", true, "apci", 0x080, "data", "24", "wait", true);
        List<Call> writes = recorder.take(4, 3);
        assertEquals("[write 7 [1], write 7 [2], write 7 [3], write 7 [1]]", writes.toString());
        assertEquals(List.of(), recorder.drain());
        assertArrayEquals(bytes(0x21), writes.get(0).values.get(0));
        assertArrayEquals(bytes(0x22), writes.get(1).values.get(0));
        assertArrayEquals(bytes(0x23), writes.get(2).values.get(0));
    }

    @Test
    void addressErrorsAndNullArguments() throws Exception {
        server.addGroupAddress(ref, "ga", 0x0901, "first");
        assertRaises(GroupAddressExistsException.class,
                adapterMessage(ADD, "GroupAddress already exists in the Object Store (with the same id)", 12292),
                () -> server.addGroupAddress(ref, "ga", 0x0902, "second"));
        assertRaises(GroupAddressExistsException.class,
                adapterMessage(ADD_SN, "GroupAddress already exists in the Object Store (with the same id)", 12292),
                () -> server.addGroupAddress(ref, "ga", 0x0902, "second", 1L));
        server.addComObject(ref, object(1, 7));
        server.setAssociations(ref, 1, "ga", new ArrayList<>());
        assertRaises(AssociationExistsException.class,
                adapterMessage(REMOVE, "Association exists between ComObject(s) and GroupAddress(es)", 12294),
                () -> server.removeGroupAddress(ref, "ga"));
        server.removeGroupAddress(ref, "unknown"); // quietly nothing
        assertLogged(REMOVE + ": id: unknown");

        String[][] nulls = {{"id", null, "n"}, {"name", "x", null}};
        for (String[] c : nulls) {
            String text = "Null pointer: Keine gültige (Java) String-Instanz für " + c[0] + " vorhanden.";
            assertRaises(ObjectServerFailedException.class, adapterMessage(ADD, text, 0),
                    () -> server.addGroupAddress(ref, c[1], 1, c[2]));
            assertRaises(ObjectServerFailedException.class, adapterMessage(ADD_SN, text, 0),
                    () -> server.addGroupAddress(ref, c[1], 1, c[2], 7L));
        }
        assertRaises(ObjectServerFailedException.class,
                adapterMessage(REMOVE, "Null pointer: Keine gültige (Java) String-Instanz für id vorhanden.", 0),
                () -> server.removeGroupAddress(ref, null));
    }

    @Test
    void associationsComeBackSortedWithoutTheSendId() throws Exception {
        server.addComObject(ref, object(1, 7));
        for (String id : new String[] {"9", "10", "s", ""}) server.addGroupAddress(ref, id, 0x0C00 + id.length(), "n");

        ComObjectAssociations_Out none = server.getAssociations(ref, 1);
        assertEquals(1, none.getNumber());
        assertEquals("", none.getSendId());
        assertEquals(List.of(), none.getReceiveIds());

        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);
        server.setAssociations(ref, 1, "s", new LinkedList<>(Arrays.asList("9", "s", "10")));
        assertLogged(SET + ": number: 1 send: s receive: 9 , s , 10");
        ComObjectAssociations_Out out = server.getAssociations(ref, 1);
        assertEquals("s", out.getSendId());
        assertEquals(List.of("10", "9"), out.getReceiveIds());
        assertLogged(GET + ": number: 1 send: s receive: 10 , 9");

        // An empty send id names the group address with the empty id.
        server.setAssociations(ref, 1, "", new ArrayList<>());
        assertLogged(SET + ": number: 1 send:  receive: ");
        server.removeAssociations(ref, 1);
        server.removeAssociations(ref, 1); // also without associations: event 4 again
        assertLogged(REMOVE_ASSOC + ": number: 1");
        assertEquals("[event 4 [1], event 4 [1], event 4 [1], event 4 [1]]", recorder.drain().toString());
        assertEquals(List.of(), server.getAssociations(ref, 1).getReceiveIds());
    }

    @Test
    void associationErrorsAndBadLists() throws Exception {
        server.addComObject(ref, object(1, 7));
        server.addGroupAddress(ref, "ga", 0x0901, "n");
        assertRaises(ComObjectNotFoundException.class,
                adapterMessage(SET, "ComObject was not found in the Object Store", 12290),
                () -> server.setAssociations(ref, 2, "ga", new ArrayList<>()));
        assertRaises(GroupAddressNotFoundException.class,
                adapterMessage(SET, "GroupAddress was not found in the Object Store", 12293),
                () -> server.setAssociations(ref, 1, "ga", List.of("nope")));
        assertRaises(GroupAddressNotFoundException.class,
                adapterMessage(SET, "GroupAddress was not found in the Object Store", 12293),
                () -> server.setAssociations(ref, 1, "", new ArrayList<>()));
        assertRaises(ComObjectNotFoundException.class,
                adapterMessage(GET, "ComObject was not found in the Object Store", 12290),
                () -> server.getAssociations(ref, 2));
        assertRaises(ComObjectNotFoundException.class,
                adapterMessage(REMOVE_ASSOC, "ComObject was not found in the Object Store", 12290),
                () -> server.removeAssociations(ref, 2));

        String prefix = "Null pointer: Keine gültige (Java) ";
        assertRaises(ObjectServerFailedException.class,
                adapterMessage(SET, prefix + "String-Instanz für send id vorhanden.", 0),
                () -> server.setAssociations(ref, 1, null, new ArrayList<>()));
        assertRaises(ObjectServerFailedException.class,
                adapterMessage(SET, prefix + "List-Instanz für receive ids vorhanden.", 0),
                () -> server.setAssociations(ref, 1, "ga", null));
        assertRaises(ObjectServerFailedException.class,
                adapterMessage(SET, prefix + "String-Instanz für receive id 1 vorhanden.", 0),
                () -> server.setAssociations(ref, 1, "ga", Arrays.asList("ga", null)));
        List<Object> mixed = new ArrayList<>(List.of("ga", 5));
        @SuppressWarnings("unchecked")
        List<String> notStrings = (List<String>) (List<?>) mixed;
        assertRaises(ObjectServerFailedException.class,
                adapterMessage(SET, prefix + "String-Instanz für receive id 1 vorhanden.", 0),
                () -> server.setAssociations(ref, 1, "ga", notStrings));
        // A list whose get throws: its own exception reaches the caller.
        List<String> throwing = new ArrayList<>(List.of("ga")) {
            @Override
            public String get(int index) {
                throw new IllegalStateException("list failed");
            }
        };
        assertRaises(IllegalStateException.class, "list failed",
                () -> server.setAssociations(ref, 1, "ga", throwing));
        assertEquals("", server.getAssociations(ref, 1).getSendId()); // nothing was set
    }
}
