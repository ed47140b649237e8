package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/** The system-broadcast procedures against simulated devices, some in programming mode. */
class SystemBroadcastServicesTest extends BroadcastTestBase {
    private static final String ADAPTER = "SystemBroadcastServicesJniAdapter::";
    private static final String PM_READ = "_jobject* " + ADAPTER + "domainAddressProgModeRead(JNIEnv*, _jobject*, jint)";
    private static final String PM_WRITE =
            "void " + ADAPTER + "domainAddressProgModeWrite(JNIEnv*, _jobject*, jlong, jboolean, jboolean, jint)";
    private static final String SN_READ = "_jobject* " + ADAPTER + "domainAddressSerialNumberRead(JNIEnv*, _jobject*, jlong)";
    private static final String SN_WRITE =
            "void " + ADAPTER + "domainAddressSerialNumberWrite(JNIEnv*, _jobject*, jlong, jlong, jboolean)";
    private static final String SELECTIVE = "_jobject* " + ADAPTER
            + "domainAddressSelectiveRead(JNIEnv*, _jobject*, jshort, jlong, jlong, jint)";
    private static final String JUST_POWERED = "_jobject* " + ADAPTER + "findJustPoweredDevices(JNIEnv*, _jobject*, int)";
    private static final String NP_WRITE =
            "_jobject* " + ADAPTER + "networkParameterWrite(JNIEnv*, _jobject*, jint, jshort, _jbyteArray*)";
    private static final String NP_READ =
            "_jobject* " + ADAPTER + "networkParameterRead(JNIEnv*, _jobject*, jint, jshort, _jbyteArray*)";
    private static final String NO_DEVICE = "Kein Gerät ist im Programmiermodus!";

    private static final String SN1 = "00 FA 00 00 00 01";
    private static final String SN2 = "00 FA 00 00 00 02";
    private static final String SN3 = "00 FA 00 00 00 03";
    private static final long SN1_LONG = 0x00FA00000001L;
    private static final long SN2_LONG = 0x00FA00000002L;
    private static final long SN3_LONG = 0x00FA00000003L;
    private static final String DOA1 = "00 00 BE EF 00 01";
    private static final String DOA2 = "00 00 BE EF 00 02";
    private static final long DOA1_LONG = 0xBEEF0001L;
    private static final long DOA2_LONG = 0xBEEF0002L;
    private static final String DOA_READ = "03 E1";

    /** The entries of a result list as "SN/DoA/IA" in hex. */
    private static List<String> entries(List<DomainAddressReadServices_Out> list) {
        List<String> out = new ArrayList<>();
        for (DomainAddressReadServices_Out o : list) {
            out.add(String.format("%X/%X/%X", o.getSerialNumber(), o.getDomainAddress(), o.getIndividualAddress()));
        }
        return out;
    }

    private static String entry(long sn, long doa, int ia) {
        return String.format("%X/%X/%X", sn, doa, ia);
    }

    @Test
    void programmingModeReadBuildsOneEntryPerAnswerInArrivalOrder() throws Exception {
        device(SN1, 0x1105, DOA1, true);
        device(SN2, 0xFFFF, DOA2, true, "delay", 0.15, "count", 2);
        device(SN3, 0x1106, DOA2, false);
        long mark = sim.mark();
        assertEquals(List.of(entry(SN1_LONG, DOA1_LONG, 0x1105), entry(SN2_LONG, DOA2_LONG, 0xFFFF),
                entry(SN2_LONG, DOA2_LONG, 0xFFFF)), entries(system.domainAddressProgModeRead(s(), 800)));
        assertEquals(List.of(DOA_READ), requestTpdus(mark));
        // A system broadcast: ctrl1 bit 4 clear, group address 0.
        byte[] f = SerialPortFixture.bytes(requests(mark).get(0));
        int ctrl = 2 + (f[1] & 0xFF);
        assertEquals(0, f[ctrl] & 0x10);
        assertEquals("80 00 00", SerialPortFixture.HEX.formatHex(new byte[] {(byte) (f[ctrl + 1] & 0x80), f[ctrl + 4], f[ctrl + 5]}));

        sim.cmd("pm_clear");
        // Wait time 0: the request still goes out and is confirmed; the list is empty.
        mark = sim.mark();
        assertEquals(List.of(), system.domainAddressProgModeRead(s(), 0));
        assertEquals(List.of(DOA_READ), requestTpdus(mark));
        assertLogged(PM_READ + ": " + NO_DEVICE);
    }

    @Test
    void checkedProgrammingModeWriteByNumberOfAnswers() throws Throwable {
        String write = "03 E0 00 00 BE EF 00 09";
        record Case(String name, int inProgMode, int copies, boolean check, boolean validate,
                Class<? extends Throwable> error, String text, String code, List<String> sent) {}
        List<Case> cases = List.of(
                new Case("nobody", 0, 1, true, true, NoDeviceInProgModeException.class,
                        "No device in programming mode", "2009", List.of(DOA_READ)),
                new Case("one", 1, 1, true, true, null, null, null, List.of(DOA_READ, write, DOA_READ)),
                new Case("two", 2, 1, true, false, MoreDevicesInProgModeException.class,
                        "More than one device in programming mode", "200a", List.of(DOA_READ)),
                new Case("one answering twice", 1, 2, true, false, MoreDevicesInProgModeException.class,
                        "More than one device in programming mode", "200a", List.of(DOA_READ)),
                new Case("read back fails", 0, 1, false, true, WriteDomainAddrFailedException.class,
                        "Writing domain address failed", "200c", List.of(write, DOA_READ)),
                new Case("unchecked", 0, 1, false, false, null, null, null, List.of(write)));
        for (Case c : cases) {
            sim.cmd("pm_clear");
            device(SN3, 0x1106, DOA2, false);
            for (int i = 0; i < c.inProgMode; i++) device(i == 0 ? SN1 : SN2, 0x1105 + i, DOA1, true, "count", c.copies);
            long mark = sim.mark();
            Executable call = () -> system.domainAddressProgModeWrite(s(), 0xBEEF0009L | (7L << 48), c.check,
                    c.validate, 300);
            if (c.error == null) {
                call.execute();
            } else {
                assertRaises(c.error, adapterMessage(PM_WRITE, c.text, c.code), call);
            }
            assertEquals(c.sent, requestTpdus(mark), c.name);
            for (Map<?, ?> d : devices().values()) {
                boolean written = c.name.equals("one") && d.get("sn").equals(SN1);
                assertEquals(written ? "00 00 BE EF 00 09" : d.get("sn").equals(SN3) ? DOA2 : DOA1, d.get("doa"),
                        c.name);
            }
        }
    }

    @Test
    void serialNumberReadAndWrite() throws Exception {
        device(SN1, 0x1105, DOA1, false);
        long mark = sim.mark();
        DomainAddressReadServices_Out read = system.domainAddressSerialNumberRead(s(), SN1_LONG | (0xFFFFL << 48));
        assertEquals(entry(SN1_LONG, DOA1_LONG, 0x1105), entries(List.of(read)).get(0));
        system.domainAddressSerialNumberWrite(s(), SN1_LONG, DOA2_LONG, true);
        system.domainAddressSerialNumberWrite(s(), SN1_LONG, 0xBEEF0003L, false);
        assertEquals("00 00 BE EF 00 03", devices().get(SN1).get("doa"));
        assertEquals(List.of("03 EC " + SN1, "03 EE " + SN1 + " " + DOA2, "03 EC " + SN1,
                "03 EE " + SN1 + " 00 00 BE EF 00 03"), requestTpdus(mark));
    }

    @Test
    void serialNumberReadTimesOutOrMeetsAnotherSerialNumberAndTheValidatedWriteFails() throws Exception {
        long mark = sim.mark();
        // Every bit set: only the low 48 go out. Nobody answers within the kit's real 1000 ms.
        assertRaises(ResponseTimeoutException.class, adapterMessage(SN_READ, "Response Timeout", "2004"),
                () -> system.domainAddressSerialNumberRead(s(), -1L));
        assertEquals(List.of("03 EC FF FF FF FF FF FF"), requestTpdus(mark));
        Map<String, Object> other = Map.of("src", "1.1.9", "dst", 0, "group", true, "system_broadcast", true,
                "sn", SN2, "apci", 0x3ED, "data", SN2 + " " + DOA2);
        sim.cmd("rule", "match", Map.of("apci", 0x3EC), "reply", other);
        assertRaises(DeviceErrorException.class, adapterMessage(SN_READ, "Device error: SerialNumber mismatch", "2006"),
                () -> system.domainAddressSerialNumberRead(s(), SN1_LONG));
        sim.cmd("clear_rules");
        device(SN1, 0x1105, DOA1, false);
        // The device reads back its address, but a rule answers the read-back with another one.
        sim.cmd("rule", "match", Map.of("apci", 0x3EC), "reply", Map.of("src", "1.1.5", "dst", 0, "group", true,
                "system_broadcast", true, "sn", SN1, "apci", 0x3ED, "data", SN1 + " " + DOA2));
        assertRaises(WriteDomainAddrFailedException.class,
                adapterMessage(SN_WRITE, "Writing domain address failed", "200c"),
                () -> system.domainAddressSerialNumberWrite(s(), SN1_LONG, 0xBEEF0005L, true));
        assertEquals("00 00 BE EF 00 05", devices().get(SN1).get("doa"));
    }

    @Test
    void selectiveReadNarrowsItsInputsAndChecksThemBeforeSending() throws Exception {
        device(SN1, 0x1105, DOA1, false);
        device(SN2, 0x1106, DOA2, false, "delay", 0.1);
        device(SN3, 0x1107, "00 00 BE EF 00 07", false);
        long mark = sim.mark();
        // Type 257 runs as type 1; bits above 47 of an address are ignored.
        assertEquals(List.of(entry(SN1_LONG, DOA1_LONG, 0x1105), entry(SN2_LONG, DOA2_LONG, 0x1106)),
                entries(system.domainAddressSelectiveRead(s(), (short) 257, DOA1_LONG | (1L << 48), DOA2_LONG, 500)));
        assertEquals(List.of(entry(SN2_LONG, DOA2_LONG, 0x1106)),
                entries(system.domainAddressSelectiveRead(s(), (short) 1, DOA2_LONG, DOA2_LONG, 500)));
        assertEquals(List.of("03 E3 01 " + DOA1 + " " + DOA2, "03 E3 01 " + DOA2 + " " + DOA2), requestTpdus(mark));

        record Case(short type, long start, long end, String input) {}
        mark = sim.mark();
        for (Case c : List.of(new Case((short) 0, 0, 1, "input.Type"), new Case((short) 3, 0, 1, "input.Type"),
                new Case((short) 1, 2, 1, "input.StartDomainAddress"))) {
            assertRaises(SystemBroadcastServiceFailedException.class,
                    adapterMessage(SELECTIVE, "Invalid input parameter: " + c.input, "2005"),
                    () -> system.domainAddressSelectiveRead(s(), c.type, c.start, c.end, 100));
        }
        for (int wait : new int[] {-1, Integer.MIN_VALUE}) {
            assertRaises(SystemBroadcastServiceFailedException.class,
                    adapterMessage(SELECTIVE, "Invalid input parameter: input.WaitTime", "2005"),
                    () -> system.domainAddressSelectiveRead(s(), (short) 1, 0, 1, wait));
            assertRaises(SystemBroadcastServiceFailedException.class,
                    adapterMessage(PM_READ, "Invalid input parameter: input.WaitTime", "2005"),
                    () -> system.domainAddressProgModeRead(s(), wait));
            assertRaises(SystemBroadcastServiceFailedException.class,
                    adapterMessage(JUST_POWERED, "Invalid input parameter: input.WaitTime", "2005"),
                    () -> system.findJustPoweredDevices(s(), wait));
        }
        assertEquals(List.of(), requests(mark));
    }

    @Test
    void justPoweredDevicesAreFoundOverTheWholeRange() throws Exception {
        long mark = sim.mark();
        assertEquals(List.of(), system.findJustPoweredDevices(s(), 200));
        assertLogged(JUST_POWERED + ": " + NO_DEVICE);
        sim.cmd("rf_just_powered", "sn", SN1, "doa", DOA1, "ia", "1.1.5");
        sim.cmd("rf_just_powered", "sn", SN2, "doa", "00 00 00 00 00 00", "delay", 0.1);
        assertEquals(List.of(entry(SN1_LONG, DOA1_LONG, 0x1105), entry(SN2_LONG, 0, 0x05FF)),
                entries(system.findJustPoweredDevices(s(), 600)));
        String whole = "03 E3 02 00 00 00 00 00 00 FF FF FF FF FF FF";
        assertEquals(List.of(whole, whole), requestTpdus(mark));
    }

    @Test
    void networkParameterOctetsAndTheAnswerRules() throws Exception {
        long mark = sim.mark();
        // Object type and property id are cut to 16 and 8 bits; the device's answer comes back whole.
        sim.cmd("rule", "match", Map.of("apci", 0x3E4), "times", 1, "reply", Map.of("src", "1.1.5", "dst", 0,
                "group", true, "system_broadcast", true, "sn", SN1, "apci", 0x3DB, "echo", true));
        NetworkParameter_Out written = system.networkParameterWrite(s(), 70000, (short) 300, new byte[] {1, 2});
        assertEquals(4464, written.getObjectType());
        assertEquals(44, written.getPropertyId());
        assertArrayEquals(new byte[] {1, 2}, written.getData());
        sim.cmd("rule", "match", Map.of("apci", 0x3DA), "times", 1, "reply", Map.of("src", "1.1.5", "dst", 0,
                "group", true, "system_broadcast", true, "sn", SN1, "apci", 0x3DB, "data", "C3 51 FF 07 99"));
        NetworkParameter_Out read = system.networkParameterRead(s(), 0xC351, (short) 0xFF, new byte[] {7});
        assertEquals(0xC351, read.getObjectType());
        assertEquals(255, read.getPropertyId());
        assertArrayEquals(new byte[] {7, (byte) 0x99}, read.getData());
        assertEquals(List.of("03 E4 11 70 2C 01 02", "03 DA C3 51 FF 07"), requestTpdus(mark));

        record Case(String answer, Class<? extends Throwable> error, String text, String code) {}
        for (Case c : List.of(
                new Case("FF FF FF", ObjectTypeNotSupportedException.class,
                        "The object type is not supported by the remote device", "2007"),
                new Case("00 12 FF", PropertyIdNotSupportedException.class, "The PID is not supported by the remote device",
                        "2008"),
                new Case("00 12 3C", NegativeResponseException.class, "Negative Response", "200e"),
                new Case("00 13 3C 01", DeviceErrorException.class, "Device error: ObjectType mismatch", "2006"),
                new Case("00 12 3D 01", DeviceErrorException.class, "Device error: PropertyId mismatch", "2006"))) {
            sim.cmd("clear_rules");
            sim.cmd("rule", "match", Map.of("apci", 0x3DA), "reply", Map.of("src", "1.1.5", "dst", 0, "group", true,
                    "system_broadcast", true, "sn", SN1, "apci", 0x3DB, "data", c.answer));
            assertRaises(c.error, adapterMessage(NP_READ, c.text, c.code),
                    () -> system.networkParameterRead(s(), 18, (short) 60, new byte[] {1}));
        }
        // The serial-number read (object type 50001, PID 67): the answer must begin with its sender's serial number.
        sim.cmd("clear_rules");
        sim.cmd("rule", "match", Map.of("apci", 0x3DA), "reply", Map.of("src", "1.1.5", "dst", 0, "group", true,
                "system_broadcast", true, "sn", SN1, "apci", 0x3DB, "data", "C3 51 43 " + SN2));
        assertRaises(DeviceErrorException.class, adapterMessage(NP_READ, "Device error: SerialNumber mismatch", "2006"),
                () -> system.networkParameterRead(s(), 50001, (short) 67, new byte[] {1}));
        sim.cmd("clear_rules");
        assertRaises(ResponseTimeoutException.class, adapterMessage(NP_WRITE, "Response Timeout", "2004"),
                () -> system.networkParameterWrite(s(), 18, (short) 60, new byte[] {1}));
    }

    @Test
    void badNetworkParameterInputIsRefusedBeforeAnythingIsSent() throws Exception {
        record Case(String signature, String input, Executable call) {}
        List<Case> cases = List.of(
                new Case(NP_WRITE, "input.Value", () -> system.networkParameterWrite(s(), 18, (short) 60, null)),
                new Case(NP_WRITE, "input.Value", () -> system.networkParameterWrite(s(), 18, (short) 60, new byte[12])),
                new Case(NP_WRITE, "input.PropertyId", () -> system.networkParameterWrite(s(), 18, (short) 256, new byte[1])),
                new Case(NP_READ, "input.TestInfo", () -> system.networkParameterRead(s(), 18, (short) 60, new byte[0])),
                new Case(NP_READ, "input.TestInfo", () -> system.networkParameterRead(s(), 18, (short) 60, null)),
                new Case(SN_READ, "input.SerialNumber", () -> system.domainAddressSerialNumberRead(s(), 0)),
                new Case(SN_WRITE, "input.SerialNumber", () -> system.domainAddressSerialNumberWrite(s(), 0, DOA1_LONG, true)),
                new Case(PM_WRITE, "input.WaitTime", () -> system.domainAddressProgModeWrite(s(), DOA1_LONG, true, true, -5)));
        long mark = sim.mark();
        for (Case c : cases) {
            assertRaises(SystemBroadcastServiceFailedException.class,
                    adapterMessage(c.signature, "Invalid input parameter: " + c.input, "2005"), c.call);
        }
        assertEquals(List.of(), requests(mark));
    }

    @Test
    void aNegativeConfirmationFailsAsTheFamilysFailureClass() throws Exception {
        device(SN1, 0x1105, DOA1, true);
        record Case(String signature, Executable call) {}
        for (Case c : List.of(new Case(SN_READ, () -> system.domainAddressSerialNumberRead(s(), SN1_LONG)),
                new Case(PM_WRITE, () -> system.domainAddressProgModeWrite(s(), DOA1_LONG, true, false, 100)),
                new Case(PM_READ, () -> system.domainAddressProgModeRead(s(), 100)),
                new Case(JUST_POWERED, () -> system.findJustPoweredDevices(s(), 100)),
                new Case(NP_READ, () -> system.networkParameterRead(s(), 18, (short) 60, new byte[] {1})))) {
            sim.ldataCon("negative", 1, 0);
            assertRaises(SystemBroadcastServiceFailedException.class,
                    adapterMessage(c.signature, "Negative L_DATA_Con", "2004"), c.call);
        }
    }
}
