package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/** The broadcast procedures against simulated devices, some in programming mode. */
class BroadcastServicesTest extends BroadcastTestBase {
    private static final String ADAPTER = "BroadcastServicesJniAdapter::";
    private static final String PM_READ = "_jobject* " + ADAPTER + "individualAddressProgModeRead(JNIEnv*, _jobject*, jlong)";
    private static final String PM_WRITE =
            "void " + ADAPTER + "individualAddressProgModeWrite(JNIEnv*, _jobject*, jlong, jboolean, jboolean, jint)";
    private static final String SN_READ = "jlong " + ADAPTER + "individualAddressSerialNumberRead(JNIEnv*, _jobject*, jlong)";
    private static final String SN_WRITE =
            "void " + ADAPTER + "individualAddressSerialNumberWrite(JNIEnv*, _jobject*, jlong, jlong, jboolean)";
    private static final String NP_WRITE =
            "void " + ADAPTER + "networkParameterWriteBroadcast(JNIEnv*, _jobject*, jint, jshort, _jbyteArray*)";
    private static final String LOC = "void " + ADAPTER + "writeLocalisationMode(JNIEnv*, _jobject*, jboolean)";

    private static final String SN1 = "00 FA 00 00 00 01";
    private static final String SN2 = "00 FA 00 00 00 02";
    private static final String SN3 = "00 FA 00 00 00 03";
    private static final long SN1_LONG = 0x00FA00000001L;
    private static final String DOA = "00 00 BE EF 00 01";
    private static final String IA_READ = "01 00";

    @Test
    void programmingModeReadListsEveryAnswerInArrivalOrderWidenedWithoutSign() throws Exception {
        device(SN1, 0x1105, DOA, true);
        device(SN2, 0xFFFF, DOA, true, "delay", 0.15);
        device(SN3, 0x1106, DOA, false);
        // The first device answers again, last.
        device("00 FA 00 00 00 04", 0x1105, DOA, true, "delay", 0.3);
        long mark = sim.mark();
        ArrayList<Long> found = broadcast.individualAddressProgModeRead(b(), 800);
        assertEquals(List.of(0x1105L, 0xFFFFL, 0x1105L), found);
        assertEquals(List.of(IA_READ), requestTpdus(mark));
        assertLogged(PM_READ + ": ");
    }

    @Test
    void programmingModeReadWithNobodyInProgrammingModeGivesAnEmptyListAndItsInfoLine() throws Exception {
        device(SN1, 0x1105, DOA, false);
        assertEquals(List.of(), broadcast.individualAddressProgModeRead(b(), 200));
        assertLogged(PM_READ + ": Kein Gerät ist im Programmiermodus!");
    }

    @Test
    void checkedProgrammingModeWriteByNumberOfAnswers() throws Throwable {
        String write = "00 C0 11 0A";
        record Case(String name, int inProgMode, int copies, boolean validate, Class<? extends Throwable> error,
                String text, String code, List<String> sent) {}
        List<Case> cases = List.of(
                new Case("nobody", 0, 1, true, NoDeviceInProgModeException.class, "No device in programming mode",
                        "2009", List.of(IA_READ)),
                new Case("one", 1, 1, true, null, null, null, List.of(IA_READ, write, IA_READ)),
                new Case("two", 2, 1, false, MoreDevicesInProgModeException.class,
                        "More than one device in programming mode", "200a", List.of(IA_READ)),
                new Case("one answering twice", 1, 2, false, MoreDevicesInProgModeException.class,
                        "More than one device in programming mode", "200a", List.of(IA_READ)));
        for (Case c : cases) {
            sim.cmd("pm_clear");
            device(SN3, 0x1106, DOA, false);
            for (int i = 0; i < c.inProgMode; i++) device(i == 0 ? SN1 : SN2, 0x05FF, DOA, true, "count", c.copies);
            long mark = sim.mark();
            Executable call = () -> broadcast.individualAddressProgModeWrite(b(), 0x110A, true, c.validate, 300);
            if (c.error == null) {
                call.execute();
                assertEquals(0x110A, ((Number) devices().get(SN1).get("ia")).intValue(), c.name);
            } else {
                assertRaises(c.error, adapterMessage(PM_WRITE, c.text, c.code), call);
                for (java.util.Map<?, ?> d : devices().values()) {
                    assertEquals(d.get("sn").equals(SN3) ? 0x1106 : 0x05FF, ((Number) d.get("ia")).intValue(), c.name);
                }
            }
            assertEquals(c.sent, requestTpdus(mark), c.name);
        }
    }

    @Test
    void programmingModeWriteFailsItsValidationAfterTheWriteWentOut() throws Exception {
        // Nobody in programming mode: the write goes out unchecked, the read-back finds nothing.
        device(SN1, 0x1105, DOA, false);
        long mark = sim.mark();
        assertRaises(WriteIndAddrFailedException.class,
                adapterMessage(PM_WRITE, "Writing individual address failed", "200b"),
                () -> broadcast.individualAddressProgModeWrite(b(), 0x110A, false, true, 200));
        assertEquals(List.of("00 C0 11 0A", IA_READ), requestTpdus(mark));
        // Both flags off: one write, success without any device.
        mark = sim.mark();
        broadcast.individualAddressProgModeWrite(b(), 0x110B, false, false, 200);
        assertEquals(List.of("00 C0 11 0B"), requestTpdus(mark));
    }

    @Test
    void serialNumberReadAndWrite() throws Exception {
        device(SN1, 0x1105, DOA, false);
        long mark = sim.mark();
        assertEquals(0x1105L, broadcast.individualAddressSerialNumberRead(b(), SN1_LONG));
        // Bits 63..48 are not part of the serial number.
        assertEquals(0x1105L, broadcast.individualAddressSerialNumberRead(b(), SN1_LONG | 0xABCD000000000000L));
        broadcast.individualAddressSerialNumberWrite(b(), SN1_LONG, 0x2FFFF, true);
        assertEquals(0xFFFF, ((Number) devices().get(SN1).get("ia")).intValue());
        assertEquals(List.of("03 DC " + SN1, "03 DC " + SN1, "03 DE " + SN1 + " FF FF 00 00 00 00", "03 DC " + SN1),
                requestTpdus(mark));
    }

    @Test
    void serialNumberReadTimesOutOrMeetsAnotherSerialNumber() throws Exception {
        // Nobody answers: the kit's own 1000 ms, the real period.
        assertRaises(ResponseTimeoutException.class, adapterMessage(SN_READ, "Response Timeout", "2004"),
                () -> broadcast.individualAddressSerialNumberRead(b(), SN1_LONG));
        sim.cmd("rule", "match", java.util.Map.of("apci", 0x3DC), "reply",
                java.util.Map.of("src", "1.1.9", "dst", 0, "group", true, "apci", 0x3DD, "data", SN2 + " 00 00 00 00"));
        assertRaises(DeviceErrorException.class, adapterMessage(SN_READ, "Device error: SerialNumber mismatch", "2006"),
                () -> broadcast.individualAddressSerialNumberRead(b(), SN1_LONG));
        // A validated write read back from another serial number fails as a device error ...
        device(SN1, 0x1105, DOA, false);
        assertRaises(DeviceErrorException.class, adapterMessage(SN_WRITE, "Device error: SerialNumber mismatch", "2006"),
                () -> broadcast.individualAddressSerialNumberWrite(b(), SN1_LONG, 0x1107, true));
        // ... and one that reads back another address as a failed write.
        sim.cmd("clear_rules");
        sim.cmd("rule", "match", java.util.Map.of("apci", 0x3DC), "reply",
                java.util.Map.of("src", "1.1.9", "dst", 0, "group", true, "apci", 0x3DD, "data", SN1 + " 00 00 00 00"));
        assertRaises(WriteIndAddrFailedException.class,
                adapterMessage(SN_WRITE, "Writing individual address failed", "200b"),
                () -> broadcast.individualAddressSerialNumberWrite(b(), SN1_LONG, 0x1108, true));
        assertEquals(0x1108, ((Number) devices().get(SN1).get("ia")).intValue());
    }

    @Test
    void networkParameterWriteAndLocalisationModeOctets() throws Exception {
        long mark = sim.mark();
        broadcast.networkParameterWriteBroadcast(b(), 65554, (short) 0x13C, new byte[] {1});
        broadcast.networkParameterWriteBroadcast(b(), 0xC351, (short) 72, new byte[11]);
        broadcast.writeLocalisationMode(b(), true);
        broadcast.writeLocalisationMode(b(), false);
        assertEquals(List.of("03 E4 00 12 3C 01", "03 E4 C3 51 48 00 00 00 00 00 00 00 00 00 00 00",
                "03 E4 00 12 3C 01", "03 E4 00 12 3C 00"), requestTpdus(mark));
        for (String cemi : requests(mark)) {
            // A broadcast: group address 0, system-broadcast bit (ctrl1 bit 4) set.
            byte[] f = SerialPortFixture.bytes(cemi);
            int ctrl = 2 + (f[1] & 0xFF);
            assertEquals(0x10, f[ctrl] & 0x10, cemi);
            assertEquals(0x80, f[ctrl + 1] & 0x80, cemi);
            assertEquals("00 00", SerialPortFixture.HEX.formatHex(f, ctrl + 4, ctrl + 6), cemi);
        }
        assertLogged(LOC + ": ");
    }

    @Test
    void badInputIsRefusedBeforeAnythingIsSent() throws Exception {
        device(SN1, 0x1105, DOA, true);
        String invalid = "Invalid input parameter: ";
        record Case(String signature, String input, Executable call) {}
        List<Case> cases = List.of(
                new Case(NP_WRITE, "input.Value", () -> broadcast.networkParameterWriteBroadcast(b(), 18, (short) 60, null)),
                new Case(NP_WRITE, "input.Value",
                        () -> broadcast.networkParameterWriteBroadcast(b(), 18, (short) 60, new byte[0])),
                new Case(NP_WRITE, "input.Value",
                        () -> broadcast.networkParameterWriteBroadcast(b(), 18, (short) 60, new byte[12])),
                new Case(NP_WRITE, "input.PropertyId",
                        () -> broadcast.networkParameterWriteBroadcast(b(), 18, (short) 256, new byte[1])),
                new Case(PM_WRITE, "input.NewIndividualAddress",
                        () -> broadcast.individualAddressProgModeWrite(b(), 65536, true, true, 100)),
                new Case(PM_WRITE, "input.WaitTime", () -> broadcast.individualAddressProgModeWrite(b(), 0x1105, true,
                        false, -1)),
                new Case(SN_WRITE, "input.NewIndividualAddress",
                        () -> broadcast.individualAddressSerialNumberWrite(b(), SN1_LONG, 0x30000, false)),
                new Case(PM_READ, "input.WaitTime", () -> broadcast.individualAddressProgModeRead(b(), -1)),
                new Case(PM_READ, "input.WaitTime", () -> broadcast.individualAddressProgModeRead(b(), 1L << 32)),
                new Case(PM_READ, "input.WaitTime",
                        () -> broadcast.individualAddressProgModeRead(b(), Integer.MAX_VALUE + 1L)),
                new Case(SN_READ, "input.SerialNumber", () -> broadcast.individualAddressSerialNumberRead(b(), 0)),
                new Case(SN_WRITE, "input.SerialNumber",
                        () -> broadcast.individualAddressSerialNumberWrite(b(), 1L << 48, 0x1105, false)));
        long mark = sim.mark();
        for (Case c : cases) {
            assertRaises(BroadcastServiceFailedException.class, adapterMessage(c.signature, invalid + c.input, "2005"),
                    c.call);
        }
        assertEquals(List.of(), requests(mark));
    }

    @Test
    void aNegativeConfirmationFailsAsTheFamilysFailureClass() throws Exception {
        device(SN1, 0x1105, DOA, true);
        record Case(String signature, Executable call) {}
        for (Case c : List.of(new Case(SN_READ, () -> broadcast.individualAddressSerialNumberRead(b(), SN1_LONG)),
                new Case(PM_WRITE, () -> broadcast.individualAddressProgModeWrite(b(), 0x110A, false, false, 0)),
                new Case(PM_READ, () -> broadcast.individualAddressProgModeRead(b(), 100)),
                new Case(LOC, () -> broadcast.writeLocalisationMode(b(), true)))) {
            sim.ldataCon("negative", 1, 0);
            assertRaises(BroadcastServiceFailedException.class,
                    adapterMessage(c.signature, "Negative L_DATA_Con", "2004"), c.call);
        }
    }
}
