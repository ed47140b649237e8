package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/** Network parameter reads and writes to one device, and object index reads. */
class DeviceNetworkParameterTest extends DeviceServicesTestBase {
    static final String READ = "_jobject* " + ADAPTER
            + "networkParameterReadDevice(JNIEnv*, _jobject*, jlong, jint, jshort, _jbyteArray*)";
    static final String WRITE = "void " + ADAPTER
            + "networkParameterWriteDevice(JNIEnv*, _jobject*, jlong, jint, jshort, _jbyteArray*)";
    static final String INDEX_READ = "_jobject* " + ADAPTER
            + "objectIndexRead(JNIEnv*, _jobject*, jlong, jint, jshort, jshort)";
    static final int NP_READ = 0x3DA;
    static final int NP_RESPONSE = 0x3DB;

    @Test
    void readReturnsTestInfoAndResultAndWriteAwaitsOnlyTheConfirmation() throws Exception {
        answer(NP_READ, NP_RESPONSE, "00 12 3C 01 07 08");
        long mark = sim.mark();
        // Object type 0x10012 is sent as 18, address 0x10000 + 0x1105 as 1.1.5.
        NetworkParameterReadDevice_Out out = proxy.networkParameterReadDevice(ref, 0x10000 + DEVICE, 0x10012,
                (short) 60, bytes(0x01));
        assertSent(mark, TO_DEVICE + " 05 03 DA 00 12 3C 01");
        assertEquals(18, out.getObjectType());
        assertEquals(60, out.getPropertyId());
        assertArrayEquals(bytes(0x01, 0x07, 0x08), out.getTestInfoAndResult());

        mark = sim.mark();
        proxy.networkParameterWriteDevice(ref, DEVICE, 18, (short) -1, new byte[11]);
        assertSent(mark, TO_DEVICE + " 0F 03 E4 00 12 FF 00 00 00 00 00 00 00 00 00 00 00");
    }

    @Test
    void refusalsOfTheDeviceAndMismatchesHaveTheirOwnClasses() throws Exception {
        Object[][] answers = {
            {"FF FF FF", ObjectTypeNotSupportedException.class,
                adapterMessage(READ, "The object type is not supported by the remote device", 8199)},
            {"00 12 FF", PropertyIdNotSupportedException.class,
                adapterMessage(READ, "The PID is not supported by the remote device", 8200)},
            {"FF FF 10", NegativeResponseException.class, adapterMessage(READ, "Negative Response", 8206)},
            {"00 13 3C 01", DeviceErrorException.class, adapterMessage(READ, "Device error: ObjectType mismatch", 8198)},
            {"00 12 3D 01", DeviceErrorException.class, adapterMessage(READ, "Device error: PropertyId mismatch", 8198)},
        };
        for (Object[] a : answers) {
            answer(NP_READ, NP_RESPONSE, (String) a[0]);
            @SuppressWarnings("unchecked")
            Class<? extends Throwable> type = (Class<? extends Throwable>) a[1];
            assertRaises(type, (String) a[2], () -> proxy.networkParameterReadDevice(ref, DEVICE, 18, (short) 60, bytes(1)));
            sim.cmd("clear_rules");
        }
        long mark = sim.mark();
        Object[][] refused = {
            {(Executable) () -> proxy.networkParameterReadDevice(ref, DEVICE, 18, (short) 256, bytes(1)), READ,
                "input.PropertyId"},
            {(Executable) () -> proxy.networkParameterReadDevice(ref, DEVICE, 18, (short) 60, new byte[12]), READ,
                "input.TestInfo"},
            {(Executable) () -> proxy.networkParameterReadDevice(ref, DEVICE, 18, (short) 60, null), READ,
                "input.TestInfo"},
            {(Executable) () -> proxy.networkParameterWriteDevice(ref, DEVICE, 18, (short) 60, new byte[0]), WRITE,
                "input.Value"},
            {(Executable) () -> proxy.networkParameterWriteDevice(ref, 0x10000, 18, (short) 60, bytes(1)), WRITE,
                "input.IndividualAddress"},
        };
        for (Object[] c : refused) {
            assertRaises(DeviceServiceFailedException.class, invalidInput((String) c[1], (String) c[2]), (Executable) c[0]);
        }
        assertNothingSent(mark);
    }

    @Test
    void objectIndexReadReturnsTheAnswersCountsAndIndexes() throws Exception {
        answer(NP_READ, NP_RESPONSE, "00 12 1D 02 03 05 C8");
        long mark = sim.mark();
        // Start instance 256 is sent as 0, number of instances -1 as 255.
        ObjectIndexRead_Out out = proxy.objectIndexRead(ref, DEVICE, 0x10012, (short) 256, (short) -1);
        assertSent(mark, TO_DEVICE + " 06 03 DA 00 12 1D 00 FF");
        assertEquals(18, out.getObjectType());
        assertEquals(2, out.getStartInstance()); // the answer's, not the request's
        assertEquals(3, out.getNumberOfInstances());
        assertArrayEquals(bytes(5, -56), out.getObjectIndexes());

        answer(NP_READ, NP_RESPONSE, "00 12 1D 01 00");
        assertArrayEquals(new byte[0], proxy.objectIndexRead(ref, DEVICE, 18, (short) 1, (short) 0).getObjectIndexes());

        answer(NP_READ, NP_RESPONSE, "00 12 FF");
        assertRaises(PropertyIdNotSupportedException.class,
                adapterMessage(INDEX_READ, "The PID is not supported by the remote device", 8200),
                () -> proxy.objectIndexRead(ref, DEVICE, 18, (short) 1, (short) 1));
        silence(NP_READ);
        assertRaises(ResponseTimeoutException.class, adapterMessage(INDEX_READ, "Response Timeout", 8196),
                () -> proxy.objectIndexRead(ref, DEVICE, 18, (short) 1, (short) 1));
    }
}
