package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** Object links read, added and deleted on function property 63. */
class DeviceObjectLinkTest extends DeviceServicesTestBase {
    static final String READ = "_jobject* " + ADAPTER + "readObjectLink(JNIEnv*, _jobject*, jlong, jshort, jint, jshort)";
    static final String WRITE = "jshort " + ADAPTER
            + "writeObjectLink(JNIEnv*, _jobject*, jlong, jshort, jboolean, jboolean, jlong, jint, jint)";
    static final int STATE_READ = 0x2C8;
    static final int COMMAND = 0x2C7;
    static final int STATE_RESPONSE = 0x2C9;

    @Test
    void readReturnsTheLinkInConstructorOrder() throws Exception {
        answer(STATE_READ, STATE_RESPONSE, "01 3F 00 01 AA BB CC DD EE FF 12 34 00 10");
        long mark = sim.mark();
        // Handle 0x10010 is sent as 0x0010.
        ReadObjectLink_Out link = proxy.readObjectLink(ref, DEVICE, (short) 1, 0x10010, (short) 0);
        assertSent(mark, TO_DEVICE + " 07 02 C8 01 3F 00 00 10 00");
        assertEquals(1, link.getObjectIndex());
        assertTrue(link.isSending());
        assertEquals(0xAABBCCDDEEFFL, link.getSerialNumber());
        assertEquals(0x1234, link.getGroupAddress());
        assertEquals(0x10, link.getHandle());
        assertEquals(0, link.getReturnCode());

        // A return code other than 0 is a result: the link fields are empty.
        answer(STATE_READ, STATE_RESPONSE, "01 3F 02");
        link = proxy.readObjectLink(ref, DEVICE, (short) 1, 0x10, (short) 0);
        assertEquals(2, link.getReturnCode());
        assertFalse(link.isSending());
        assertEquals(0, link.getSerialNumber());
        assertEquals(0, link.getGroupAddress());
    }

    @Test
    void writeSendsTheCommandAndReturnsTheReturnCode() throws Exception {
        answer(COMMAND, STATE_RESPONSE, "02 3F 00");
        long mark = sim.mark();
        // Bits 63..48 of the serial number are dropped; the group address comes before the handle.
        assertEquals(0, proxy.writeObjectLink(ref, DEVICE, (short) 2, true, false, 0x7FFF_0011_2233_4455L, 0x0901, 0x0010));
        answer(COMMAND, STATE_RESPONSE, "02 3F FF");
        assertEquals(255, proxy.writeObjectLink(ref, DEVICE, (short) 2, true, true, 0x0011_2233_4455L, 0x0901, 0x0010));
        assertSent(mark, TO_DEVICE + " 0F 02 C7 02 3F 01 00 00 11 22 33 44 55 09 01 00 10",
                TO_DEVICE + " 0F 02 C7 02 3F 02 00 00 11 22 33 44 55 09 01 00 10");
    }

    @Test
    void refusedInputsAndBadAnswers() throws Exception {
        long mark = sim.mark();
        assertRaises(DeviceServiceFailedException.class, invalidInput(READ, "input.ObjectIndex"),
                () -> proxy.readObjectLink(ref, DEVICE, (short) 256, 0x10, (short) 0));
        assertRaises(DeviceServiceFailedException.class, invalidInput(WRITE, "input.GroupAddress"),
                () -> proxy.writeObjectLink(ref, DEVICE, (short) 2, true, false, 1, 0x10000, 0x10));
        assertRaises(DeviceServiceFailedException.class, invalidInput(WRITE, "input.Handle"),
                () -> proxy.writeObjectLink(ref, DEVICE, (short) 2, true, false, 1, 0x0901, 0));
        assertNothingSent(mark);

        answer(STATE_READ, STATE_RESPONSE, "01 3F");
        assertRaises(NegativeResponseException.class, adapterMessage(READ, "Negative Response", 8206),
                () -> proxy.readObjectLink(ref, DEVICE, (short) 1, 0x10, (short) 0));
        answer(STATE_READ, STATE_RESPONSE, "01 3F 00 01 AA BB");
        assertRaises(DeviceErrorException.class, adapterMessage(READ, "Device error: Invalid telegram length", 8198),
                () -> proxy.readObjectLink(ref, DEVICE, (short) 1, 0x10, (short) 0));
        answer(COMMAND, STATE_RESPONSE, "03 3F 00");
        assertRaises(DeviceErrorException.class, adapterMessage(WRITE, "Device error: ObjectIndex mismatch", 8198),
                () -> proxy.writeObjectLink(ref, DEVICE, (short) 2, true, false, 1, 0x0901, 0x10));
        silence(COMMAND);
        assertRaises(ResponseTimeoutException.class, adapterMessage(WRITE, "Response Timeout", 8196),
                () -> proxy.writeObjectLink(ref, DEVICE, (short) 2, true, false, 1, 0x0901, 0x10));
    }
}
