package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/**
 * Property value reads and writes and property description reads, and with them the failure
 * roads that every request to a device shares: time-out, negative confirmation, the port's own
 * confirmation time-out, mismatching and negative answers, refused inputs.
 */
class DevicePropertyServicesTest extends DeviceServicesTestBase {
    static final String READ = "_jobject* " + ADAPTER
            + "propertyValueRead(JNIEnv*, _jobject*, jlong, jshort, jshort, jshort, jshort)";
    static final String WRITE = "_jobject* " + ADAPTER
            + "propertyValueWrite(JNIEnv*, _jobject*, jlong, jshort, jshort, jshort, jshort, _jbyteArray*)";
    static final String DESCRIPTION = "_jobject* " + ADAPTER
            + "propertyDescriptionRead(JNIEnv*, _jobject*, jlong, jshort, jshort, jshort)";

    private PropertyValue_Out read(long ia, int oi, int pid, int noe, int si) throws Exception {
        return proxy.propertyValueRead(ref, ia, (short) oi, (short) pid, (short) noe, (short) si);
    }

    @Test
    void readSendsTheNarrowedRequestAndReturnsTheAnswer() throws Exception {
        device("0/255", "12 34");
        long mark = sim.mark();
        // Only the low 16 bits of the address count, the low 8 of index, id and count.
        PropertyValue_Out out = read(0x7_0000_0000L | DEVICE, 0x100, 0x1FF, 0x101, 1);
        assertSent(mark, TO_DEVICE + " 05 03 D5 00 FF 10 01");
        assertEquals(0, out.getObjectIndex());
        assertEquals(255, out.getPropertyId()); // widened without sign
        assertEquals(1, out.getNumberOfElements());
        assertEquals(1, out.getStartIndex());
        assertArrayEquals(bytes(0x12, 0x34), out.getData());
        assertLogged(READ + ": input.IndividualAddress::4357");
    }

    @Test
    void writeReturnsWhatTheDeviceAnswered() throws Exception {
        long mark = sim.mark();
        PropertyValue_Out out = proxy.propertyValueWrite(ref, DEVICE, (short) 0, (short) 54, (short) 1, (short) 1,
                bytes(0x81));
        assertSent(mark, TO_DEVICE + " 06 03 D7 00 36 10 01 81");
        assertEquals(54, out.getPropertyId());
        assertArrayEquals(bytes(0x81), out.getData());

        // An answer with other data than written is a device error.
        answer(0x3D7, 0x3D6, "00 36 10 01 80");
        assertRaises(DeviceErrorException.class, adapterMessage(WRITE, "Device error: Data mismatch", 8198),
                () -> proxy.propertyValueWrite(ref, DEVICE, (short) 0, (short) 54, (short) 1, (short) 1, bytes(0x81)));
    }

    @Test
    void descriptionReadReturnsTheAnswerInConstructorOrder() throws Exception {
        answer(0x3D8, 0x3D9, "01 0B 02 92 00 FF 31");
        long mark = sim.mark();
        PropertyDescriptionRead_Out d = proxy.propertyDescriptionRead(ref, DEVICE, (short) 1, (short) 11, (short) 2);
        assertSent(mark, TO_DEVICE + " 04 03 D8 01 0B 02");
        assertEquals(1, d.getObjectIndex());
        assertEquals(11, d.getPropertyId());
        assertEquals(2, d.getPropertyIndex());
        assertTrue(d.isWriteEnabled());
        assertEquals(0x12, d.getType());
        assertEquals(255, d.getMaxNumberOfElements());
        assertEquals(3, d.getReadLevel());
        assertEquals(1, d.getWriteLevel());
    }

    /** One failure road: what the simulator is told first, the call, the exception and its message. */
    private record Road(String name, Runnable arrange, Class<? extends Throwable> type, String message,
            Executable call) {}

    @Test
    void failuresReachJavaAsTheirOwnClassesWithCodeAndName() throws Throwable {
        device("0/54", "01");
        Executable readProgModeProperty = () -> read(DEVICE, 0, 54, 1, 1);
        Road[] roads = {
            new Road("no answer", () -> silence(0x3D5), ResponseTimeoutException.class,
                    adapterMessage(READ, "Response Timeout", 8196), readProgModeProperty),
            new Road("negative confirmation", () -> sim.ldataCon("negative", 1, 0), DeviceServiceFailedException.class,
                    adapterMessage(READ, "Negative L_DATA_Con", 8196), readProgModeProperty),
            new Road("no confirmation, no transmit thread", () -> sim.ldataCon("none", 1, 0),
                    DeviceServiceFailedException.class, adapterMessage(READ, "L_Data.con timeout.", 4106),
                    readProgModeProperty),
            new Road("no elements", () -> answer(0x3D5, 0x3D6, "00 36 00 01"), NegativeResponseException.class,
                    adapterMessage(READ, "Negative Response", 8206), readProgModeProperty),
            new Road("other start index", () -> answer(0x3D5, 0x3D6, "00 36 10 02 01"), DeviceErrorException.class,
                    adapterMessage(READ, "Device error: StartIndex mismatch", 8198), readProgModeProperty),
            new Road("other object index", () -> answer(0x3D5, 0x3D6, "01 36 10 01 01"), DeviceErrorException.class,
                    adapterMessage(READ, "Device error: ObjectIndex mismatch", 8198), readProgModeProperty),
            new Road("other property id", () -> answer(0x3D5, 0x3D6, "00 37 10 01 01"), DeviceErrorException.class,
                    adapterMessage(READ, "Device error: PropertyId mismatch", 8198), readProgModeProperty),
            new Road("description: no elements", () -> answer(0x3D8, 0x3D9, "00 0B 00 12 00 00 31"),
                    NegativeResponseException.class, adapterMessage(DESCRIPTION, "Negative Response", 8206),
                    () -> proxy.propertyDescriptionRead(ref, DEVICE, (short) 0, (short) 11, (short) 0)),
            new Road("description: other property index", () -> answer(0x3D8, 0x3D9, "00 0B 01 12 00 01 31"),
                    DeviceErrorException.class, adapterMessage(DESCRIPTION, "Device error: PropertyIndex mismatch", 8198),
                    () -> proxy.propertyDescriptionRead(ref, DEVICE, (short) 0, (short) 11, (short) 0)),
        };
        for (Road road : roads) {
            road.arrange.run();
            assertRaises(road.type, road.message, road.call);
            sim.cmd("clear_rules");
        }
    }

    @Test
    void missingConfirmationWithTheTransmitThreadIsTheServicesTimeOut() throws Throwable {
        device("0/54", "01");
        sim.ldataCon("none", 1, 0);
        withTxThread(() -> assertRaises(ResponseTimeoutException.class, adapterMessage(READ, "Response Timeout", 8196),
                () -> read(DEVICE, 0, 54, 1, 1)));
    }

    @Test
    void refusedInputsSendNothing() throws Exception {
        long mark = sim.mark();
        Object[][] cases = {
            {(Executable) () -> read(0x10000, 0, 54, 1, 1), READ, "input.IndividualAddress"},
            {(Executable) () -> read(DEVICE, 0, 0x100, 1, 1), READ, "input.PropertyId"},
            {(Executable) () -> read(DEVICE, 0, 54, 11, 1), READ, "input.NumberOfElements"},
            {(Executable) () -> read(DEVICE, 0, 54, 0, 1), READ, "input.NumberOfElements"},
            {(Executable) () -> read(DEVICE, 0, 54, 1, 4096), READ, "input.StartIndex"},
            {(Executable) () -> proxy.propertyValueWrite(ref, DEVICE, (short) 0, (short) 54, (short) 1, (short) 1,
                    null), WRITE, "input.Data"},
            {(Executable) () -> proxy.propertyValueWrite(ref, DEVICE, (short) 0, (short) 54, (short) 1, (short) 1,
                    new byte[0]), WRITE, "input.Data"},
            {(Executable) () -> proxy.propertyValueWrite(ref, DEVICE, (short) 0, (short) 54, (short) 1, (short) 1,
                    new byte[11]), WRITE, "input.Data"},
            {(Executable) () -> proxy.propertyDescriptionRead(ref, 0, (short) 0, (short) 11, (short) 0), DESCRIPTION,
                    "input.IndividualAddress"},
        };
        for (Object[] c : cases) {
            assertRaises(DeviceServiceFailedException.class, invalidInput((String) c[1], (String) c[2]),
                    (Executable) c[0]);
        }
        assertNothingSent(mark);
    }
}
