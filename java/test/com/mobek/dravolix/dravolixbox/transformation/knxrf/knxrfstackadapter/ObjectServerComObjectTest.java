package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.adapterMessage;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.function.Consumer;
import org.junit.jupiter.api.Test;

/** Group objects crossing between Java and the native server. */
class ObjectServerComObjectTest extends ObjectServerTestBase {
    private static final String CONVERT =
            "zadode::objectserver::ComObject ObjectServerJniAdapter::convertToComObject(JNIEnv*, _jobject*)";

    @Test
    void allSixteenFieldsRoundTripWithLastUpdateInMicroseconds() throws Exception {
        ComObject o = new ComObject();
        o.setId("id-ä");
        o.setName("Küche Licht");
        o.setNumber(12);
        o.setObjectSize(8);
        o.setReadFlag(true);
        o.setWriteFlag(false);
        o.setCommunicationFlag(true);
        o.setTransmitFlag(false);
        o.setUpdateFlag(true);
        o.setReadOnInitFlag(true);
        o.setFunctionText("function");
        o.setVisibleDescription("visible");
        o.setPriority(2);
        o.setDatapointType("DPT 9.001");
        o.setValue(bytes(0x0C, 0x1A));
        o.setLastUpdate(1_700_000_000L);
        server.addComObject(ref, o);

        ComObject back = server.getData(ref, 12);
        assertNotSame(o, back);
        assertEquals(ComObject.class, back.getClass());
        assertEquals("id-ä", back.getId());
        assertEquals("Küche Licht", back.getName());
        assertEquals(12, back.getNumber());
        assertEquals(8, back.getObjectSize());
        assertTrue(back.getReadFlag());
        assertFalse(back.getWriteFlag());
        assertTrue(back.getCommunicationFlag());
        assertFalse(back.getTransmitFlag());
        assertTrue(back.getUpdateFlag());
        assertTrue(back.getReadOnInitFlag());
        assertEquals("function", back.getFunctionText());
        assertEquals("visible", back.getVisibleDescription());
        assertEquals(2, back.getPriority());
        assertEquals("DPT 9.001", back.getDatapointType());
        assertArrayEquals(bytes(0x0C, 0x1A), back.getValue());
        assertEquals(1_700_000_000_000_000L, back.getLastUpdate());

        // The Java object is a copy: changing it does not reach the store.
        o.setName("changed");
        assertEquals("Küche Licht", server.getData(ref, 12).getName());
    }

    @Test
    void lastUpdateKeepsTheWholeValueAndSaturatesInsteadOfOverflowing() throws Exception {
        long[][] cases = {
            {0, 0},
            {3_000_000_000L, 3_000_000_000_000_000L},
            {Long.MAX_VALUE / 1_000_000, (Long.MAX_VALUE / 1_000_000) * 1_000_000},
            {Long.MAX_VALUE / 1_000_000 + 1, Long.MAX_VALUE},
            {Long.MAX_VALUE, Long.MAX_VALUE},
            {-1, -1_000_000},
            {Long.MIN_VALUE, Long.MIN_VALUE},
        };
        int number = 100;
        for (long[] c : cases) {
            ComObject o = object(number, 7);
            o.setLastUpdate(c[0]);
            server.addComObject(ref, o);
            assertEquals(c[1], server.getData(ref, number).getLastUpdate(), "seconds " + c[0]);
            number++;
        }
    }

    @Test
    void valuesAreCheckedAndMaskedBySize() throws Exception {
        ComObject noValue = object(1, 7);
        noValue.setValue(null);
        server.addComObject(ref, noValue);
        assertArrayEquals(new byte[0], server.getData(ref, 1).getValue());
        assertLogged(CONVERT + ": Der übergebene ComObject-Value ist nicht gefüllt.");

        ComObject empty = object(2, 7);
        empty.setValue(new byte[0]);
        server.addComObject(ref, empty);
        assertArrayEquals(new byte[0], server.getData(ref, 2).getValue());

        ComObject oneBit = object(3, 0);
        oneBit.setValue(bytes(0xFF));
        server.addComObject(ref, oneBit);
        assertArrayEquals(bytes(0x01), server.getData(ref, 3).getValue());

        ComObject unknownSize = object(4, 25);
        server.addComObject(ref, unknownSize);
        assertEquals(25, server.getData(ref, 4).getObjectSize());

        String mismatch = adapterMessage(CONVERT,
                "ComObject data format mismatch (datapoint size mismatch): ComObject Data Size mismatch", 12291);
        for (ComObject bad : new ComObject[] {withValue(object(5, 7), 1, 2), withValue(object(5, 25), 1)}) {
            assertRaises(ObjectServerFailedException.class, mismatch, () -> server.addComObject(ref, bad));
            assertRaises(ComObjectNotFoundException.class,
                    adapterMessage("_jobject* ObjectServerJniAdapter::getData(JNIEnv*, _jobject*, jint)",
                            "ComObject was not found in the Object Store", 12290),
                    () -> server.getData(ref, 5));
        }
    }

    @Test
    void storeErrorsReachJavaByClass() throws Exception {
        server.addComObject(ref, object(1, 7));
        assertRaises(ComObjectExistsException.class,
                adapterMessage("void ObjectServerJniAdapter::addComObject(JNIEnv*, _jobject*, _jobject*)",
                        "ComObject already exists in the Object Store (with the same number)", 12289),
                () -> server.addComObject(ref, object(1, 8)));
        assertEquals(7, server.getData(ref, 1).getObjectSize());
        assertRaises(ComObjectNotFoundException.class,
                adapterMessage("void ObjectServerJniAdapter::updateComObject(JNIEnv*, _jobject*, _jobject*)",
                        "ComObject was not found in the Object Store", 12290),
                () -> server.updateComObject(ref, object(2, 7)));

        ComObject changed = object(1, 9);
        changed.setName("renamed");
        server.updateComObject(ref, changed);
        assertEquals("renamed", server.getData(ref, 1).getName());

        server.removeComObject(ref, 99); // not stored: no error
        server.removeComObject(ref, 1);
        assertRaises(ComObjectNotFoundException.class,
                adapterMessage("_jobject* ObjectServerJniAdapter::getData(JNIEnv*, _jobject*, jint)",
                        "ComObject was not found in the Object Store", 12290),
                () -> server.getData(ref, 1));
    }

    @Test
    void nullObjectsAndNullTextFieldsAreRefusedAndNothingIsStored() throws Exception {
        assertRaises(ObjectServerFailedException.class,
                adapterMessage(CONVERT, "Null pointer: Keine gültige (Java) ComObject-Instanz vorhanden.", 0),
                () -> server.addComObject(ref, null));
        assertRaises(ObjectServerFailedException.class,
                adapterMessage(CONVERT, "Null pointer: Keine gültige (Java) ComObject-Instanz vorhanden.", 0),
                () -> server.updateComObject(ref, null));

        String[] fields = {"id", "name", "functionText", "visibleDescription", "datapointType"};
        @SuppressWarnings("unchecked")
        Consumer<ComObject>[] clear = new Consumer[] {
            (Consumer<ComObject>) o -> o.setId(null),
            (Consumer<ComObject>) o -> o.setName(null),
            (Consumer<ComObject>) o -> o.setFunctionText(null),
            (Consumer<ComObject>) o -> o.setVisibleDescription(null),
            (Consumer<ComObject>) o -> o.setDatapointType(null),
        };
        for (int i = 0; i < fields.length; i++) {
            ComObject o = object(7, 7);
            clear[i].accept(o);
            assertRaises(ObjectServerFailedException.class,
                    adapterMessage(CONVERT, "Null pointer: Keine gültige (Java) String-Instanz für " + fields[i]
                            + " vorhanden.", 0),
                    () -> server.addComObject(ref, o));
        }
        server.addComObject(ref, object(7, 7)); // nothing half-stored before
    }

    private static ComObject withValue(ComObject o, int... value) {
        o.setValue(bytes(value));
        return o;
    }

    /** A template class that declares a field of its own under a ComObject field's name. */
    static class ShadowingComObject extends ComObject {
        String name;
    }

    @Test
    void anObjectThatIsNoInstanceOfTheTemplatesClassIsRefused() throws Exception {
        ObjectServerProxy s = new ObjectServerProxy();
        s.createInstance(port.getHandle(), ":memory:", new ShadowingComObject());
        long h = s.getHandle();
        try {
            // Its field ids belong to the template's class: on a plain
            // ComObject they must not be used.
            ObjectServerFailedException e = org.junit.jupiter.api.Assertions.assertThrows(
                    ObjectServerFailedException.class, () -> s.addComObject(h, object(1, 1)));
            assertTrue(e.getMessage().contains("keine Instanz der Klasse des ComObject-Templates"), e.getMessage());
            ShadowingComObject own = new ShadowingComObject();
            own.setId("co2");
            own.name = "object 2";
            own.setNumber(2);
            own.setObjectSize(1);
            s.addComObject(h, own);
            assertEquals("co2", s.getData(h, 2).getId());
        } finally {
            s.destroyInstance(h);
        }
    }
}
