package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertNotLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;

/** Programming mode, download counter, authorisation and key write. */
class DeviceProgModeAndKeysTest extends DeviceServicesTestBase {
    static final String READ_PROG_MODE = "jboolean " + ADAPTER + "readProgMode(JNIEnv*, _jobject*, jlong)";
    static final String SWITCH = "void " + ADAPTER + "switchProgMode(JNIEnv*, _jobject*, jlong, jboolean)";
    static final String COUNTER = "jint " + ADAPTER + "readDownloadCounter(JNIEnv*, _jobject*, jlong)";
    static final String AUTHORIZE = "jshort " + ADAPTER + "authorizeRequest(JNIEnv*, _jobject*, jlong, jlong)";
    static final String KEY_WRITE = "jshort " + ADAPTER + "keyWrite(JNIEnv*, _jobject*, jlong, jshort, jlong)";
    static final String READ_54 = TO_DEVICE + " 05 03 D5 00 36 10 01";

    @Test
    void progModeIsBitZeroAndSwitchingAlwaysWritesTheOtherBitsBack() throws Exception {
        device("0/54", "02");
        assertFalse(proxy.readProgMode(ref, 0x10000 + DEVICE));
        device("0/54", "81");
        assertTrue(proxy.readProgMode(ref, DEVICE));

        long mark = sim.mark();
        proxy.switchProgMode(ref, DEVICE, true); // already on: written all the same
        device("0/54", "81");
        proxy.switchProgMode(ref, DEVICE, false);
        assertSent(mark, READ_54, TO_DEVICE + " 06 03 D7 00 36 10 01 81", READ_54, TO_DEVICE + " 06 03 D7 00 36 10 01 80");
    }

    @Test
    void progModeFailures() throws Exception {
        device("0/54", "01 02");
        assertRaises(DeviceErrorException.class,
                adapterMessage(READ_PROG_MODE, "Device error: Expected data size is 1 (PDT_BITSET8)", 8198),
                () -> proxy.readProgMode(ref, DEVICE));
        device("0/54", "00");
        answer(0x3D7, 0x3D6, "00 36 10 01 00");
        assertRaises(DeviceErrorException.class, adapterMessage(SWITCH, "Device error: Data mismatch", 8198),
                () -> proxy.switchProgMode(ref, DEVICE, true));
        device();
        assertRaises(NegativeResponseException.class, adapterMessage(READ_PROG_MODE, "Negative Response", 8206),
                () -> proxy.readProgMode(ref, DEVICE));
        long mark = sim.mark();
        assertRaises(DeviceServiceFailedException.class, invalidInput(SWITCH, "input.IndividualAddress"),
                () -> proxy.switchProgMode(ref, 0x10000, true));
        assertNothingSent(mark);
    }

    @Test
    void downloadCounterIsUnsigned() throws Exception {
        device("0/30", "01 02");
        assertEquals(258, proxy.readDownloadCounter(ref, DEVICE));
        device("0/30", "FF FF");
        assertEquals(65535, proxy.readDownloadCounter(ref, DEVICE));
        device("0/30", "01");
        assertRaises(DeviceErrorException.class,
                adapterMessage(COUNTER, "Device error: Expected data size is 2 (PDT_UNSIGNED_INT)", 8198),
                () -> proxy.readDownloadCounter(ref, DEVICE));
        assertRaises(DeviceServiceFailedException.class, invalidInput(COUNTER, "input.IndividualAddress"),
                () -> proxy.readDownloadCounter(ref, 0));
    }

    /** The last log entry that begins with the text, up to the next entry's first line. */
    static String lastLogEntry(String head) throws Exception {
        String log = NativeChecks.logText();
        int start = log.lastIndexOf(head);
        assertTrue(start >= 0, "not in the log: " + head);
        Matcher next = Pattern.compile("\n[FCEWNIDT] \\d{4}\\.\\d{2}\\.\\d{2} ").matcher(log);
        return next.find(start) ? log.substring(start, next.start() + 1) : log.substring(start);
    }

    @Test
    void keysAreSentButNeverLoggedOrShown() throws Exception {
        answer(0x3D1, 0x3D2, "FF");
        long mark = sim.mark();
        // Bits above the low 32 of the key are dropped.
        assertEquals(255, proxy.authorizeRequest(ref, DEVICE, 0x7_1122_3344L));
        answer(0x3D3, 0x3D4, "03");
        // Level 0x0103 is sent as 3.
        assertEquals(3, proxy.keyWrite(ref, DEVICE, (short) 0x0103, 0xAABBCCDDL));
        assertSent(mark, TO_DEVICE + " 06 03 D1 00 11 22 33 44", TO_DEVICE + " 06 03 D3 03 AA BB CC DD");
        assertLogged(AUTHORIZE + ": ");
        assertLogged(KEY_WRITE + ": ");
        // The information lines list the service's properties, the key entry left out.
        for (String head : new String[] {AUTHORIZE, KEY_WRITE}) {
            String entry = lastLogEntry(head + ": ");
            assertTrue(entry.contains(": input.IndividualAddress::4357\n"), entry);
            assertTrue(entry.contains("\noutput.Level::"), entry);
            assertFalse(entry.contains("input.Key"), entry);
        }
        for (String key : new String[] {"287454020", "2864434397", "11223344", "aabbccdd", "AABBCCDD"}) {
            assertNotLogged("::" + key);
        }

        silence(0x3D1);
        String message = assertRaises(ResponseTimeoutException.class, adapterMessage(AUTHORIZE, "Response Timeout", 8196),
                () -> proxy.authorizeRequest(ref, DEVICE, 0x11223344L)).getMessage();
        assertFalse(message.contains("287454020"));
        sim.ldataCon("negative", 1, 0);
        assertRaises(DeviceServiceFailedException.class, adapterMessage(KEY_WRITE, "Negative L_DATA_Con", 8196),
                () -> proxy.keyWrite(ref, DEVICE, (short) 1, 0x11223344L));
    }
}
