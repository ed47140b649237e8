package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/** User memory reads and writes, function property commands and state reads. */
class DeviceMemoryAndFunctionPropertyTest extends DeviceServicesTestBase {
    static final String MEMORY_READ = "_jobject* " + ADAPTER + "userMemoryRead(JNIEnv*, _jobject*, jlong, jlong, jshort)";
    static final String MEMORY_WRITE = "_jobject* " + ADAPTER
            + "userMemoryWrite(JNIEnv*, _jobject*, jlong, jlong, _jbyteArray*)";
    static final String COMMAND = "_jobject* " + ADAPTER
            + "functionPropertyCommand(JNIEnv*, _jobject*, jlong, jshort, jshort, _jbyteArray*)";
    static final String STATE_READ = "_jobject* " + ADAPTER
            + "functionPropertyStateRead(JNIEnv*, _jobject*, jlong, jshort, jshort, _jbyteArray*)";
    static final int USER_MEMORY_READ = 0x2C0;
    static final int USER_MEMORY_RESPONSE = 0x2C1;
    static final int USER_MEMORY_WRITE = 0x2C2;
    static final int FP_COMMAND = 0x2C7;
    static final int FP_STATE_READ = 0x2C8;
    static final int FP_STATE_RESPONSE = 0x2C9;

    @Test
    void userMemoryReadAndWriteReturnTheDevicesAnswer() throws Exception {
        answer(USER_MEMORY_READ, USER_MEMORY_RESPONSE, "04 40 00 01 02 03 04");
        long mark = sim.mark();
        // Bits above the low 32 of the memory address are dropped: 2^32 + 0x4000 reads 0x4000.
        UserMemory_Out read = proxy.userMemoryRead(ref, DEVICE, (1L << 32) + 0x4000, (short) 4);
        assertSent(mark, TO_DEVICE + " 04 02 C0 04 40 00");
        assertEquals(0x4000, read.getAddress());
        assertEquals(4, read.getNumber());
        assertArrayEquals(bytes(1, 2, 3, 4), read.getData());

        answer(USER_MEMORY_WRITE, USER_MEMORY_RESPONSE, "02 01 00 AA BB");
        mark = sim.mark();
        UserMemory_Out written = proxy.userMemoryWrite(ref, DEVICE, 0x100, bytes(0xAA, 0xBB));
        assertSent(mark, TO_DEVICE + " 06 02 C2 02 01 00 AA BB");
        assertEquals(0x100, written.getAddress());
        assertEquals(2, written.getNumber());
        assertArrayEquals(bytes(0xAA, 0xBB), written.getData());
    }

    @Test
    void userMemoryAnswersThatDoNotMatchAndRefusedInputs() throws Exception {
        Object[][] answers = {
            {"00 40 00", NegativeResponseException.class, adapterMessage(MEMORY_READ, "Negative Response", 8206)},
            {"04 40 01 01 02 03 04", DeviceErrorException.class,
                adapterMessage(MEMORY_READ, "Device error: Address mismatch", 8198)},
            {"03 40 00 01 02 03", DeviceErrorException.class,
                adapterMessage(MEMORY_READ, "Device error: Number mismatch", 8198)},
        };
        for (Object[] a : answers) {
            answer(USER_MEMORY_READ, USER_MEMORY_RESPONSE, (String) a[0]);
            @SuppressWarnings("unchecked")
            Class<? extends Throwable> type = (Class<? extends Throwable>) a[1];
            assertRaises(type, (String) a[2], () -> proxy.userMemoryRead(ref, DEVICE, 0x4000, (short) 4));
            sim.cmd("clear_rules");
        }
        long mark = sim.mark();
        Object[][] refused = {
            {(Executable) () -> proxy.userMemoryRead(ref, 0x10000, 0x4000, (short) 4), MEMORY_READ, "input.IndividualAddress"},
            {(Executable) () -> proxy.userMemoryRead(ref, DEVICE, 0x100000, (short) 4), MEMORY_READ, "input.Address"},
            {(Executable) () -> proxy.userMemoryRead(ref, DEVICE, 0x4000, (short) 12), MEMORY_READ, "input.Number"},
            {(Executable) () -> proxy.userMemoryRead(ref, DEVICE, 0x4000, (short) 256), MEMORY_READ, "input.Number"},
            {(Executable) () -> proxy.userMemoryWrite(ref, DEVICE, 0x4000, null), MEMORY_WRITE, "input.Data"},
            {(Executable) () -> proxy.userMemoryWrite(ref, DEVICE, 0x4000, new byte[12]), MEMORY_WRITE, "input.Data"},
        };
        for (Object[] c : refused) {
            assertRaises(DeviceServiceFailedException.class, invalidInput((String) c[1], (String) c[2]), (Executable) c[0]);
        }
        assertNothingSent(mark);
    }

    @Test
    void functionPropertiesReturnReturnCodeObjectIndexAndData() throws Exception {
        answer(FP_COMMAND, FP_STATE_RESPONSE, "01 3F 00 10 20");
        long mark = sim.mark();
        // Object index 257 is sent as 1, property id -1 as 255.
        FunctionProperty_Out out = proxy.functionPropertyCommand(ref, DEVICE, (short) 257, (short) -1, bytes(0x01, 0x02));
        assertSent(mark, TO_DEVICE + " 05 02 C7 01 FF 01 02");
        assertEquals(0, out.getReturnCode());
        assertEquals(1, out.getObjectIndex());
        assertArrayEquals(bytes(0x10, 0x20), out.getData());

        // A non-zero return code is a result, and 0xFF comes back as 255.
        answer(FP_STATE_READ, FP_STATE_RESPONSE, "01 40 FF");
        mark = sim.mark();
        out = proxy.functionPropertyStateRead(ref, DEVICE, (short) 1, (short) 63, bytes(0x01));
        assertSent(mark, TO_DEVICE + " 04 02 C8 01 3F 01");
        assertEquals(255, out.getReturnCode());
        assertArrayEquals(new byte[0], out.getData());
    }

    @Test
    void functionPropertyAnswersThatDoNotMatchAndRefusedInputs() throws Exception {
        answer(FP_COMMAND, FP_STATE_RESPONSE, "01 3F");
        assertRaises(NegativeResponseException.class, adapterMessage(COMMAND, "Negative Response", 8206),
                () -> proxy.functionPropertyCommand(ref, DEVICE, (short) 1, (short) 63, bytes(1)));
        answer(FP_STATE_READ, FP_STATE_RESPONSE, "02 3F");
        assertRaises(DeviceErrorException.class, adapterMessage(STATE_READ, "Device error: ObjectIndex mismatch", 8198),
                () -> proxy.functionPropertyStateRead(ref, DEVICE, (short) 1, (short) 63, bytes(1)));
        sim.cmd("clear_rules");
        long mark = sim.mark();
        Object[][] refused = {
            {(Executable) () -> proxy.functionPropertyCommand(ref, DEVICE, (short) 1, (short) 256, bytes(1)), COMMAND,
                "input.PropertyId"},
            {(Executable) () -> proxy.functionPropertyCommand(ref, DEVICE, (short) 1, (short) 63, new byte[13]), COMMAND,
                "input.Data"},
            {(Executable) () -> proxy.functionPropertyStateRead(ref, DEVICE, (short) 1, (short) 63, null), STATE_READ,
                "input.Data"},
            {(Executable) () -> proxy.functionPropertyStateRead(ref, 0, (short) 1, (short) 63, bytes(1)), STATE_READ,
                "input.IndividualAddress"},
        };
        for (Object[] c : refused) {
            assertRaises(DeviceServiceFailedException.class, invalidInput((String) c[1], (String) c[2]), (Executable) c[0]);
        }
        assertNothingSent(mark);
    }
}
