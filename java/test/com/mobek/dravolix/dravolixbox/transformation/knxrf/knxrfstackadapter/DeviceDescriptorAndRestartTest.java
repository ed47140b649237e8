package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.List;
import org.junit.jupiter.api.Test;

/** Device descriptor reads and restarts. */
class DeviceDescriptorAndRestartTest extends DeviceServicesTestBase {
    static final String TYPE0 = "jlong " + ADAPTER + "deviceDescriptorType0Read(JNIEnv*, jlong)";
    static final String TYPE2 = "_jobject* " + ADAPTER + "deviceDescriptorType2Read(JNIEnv*, _jobject*, jlong)";
    static final String RESTART0 = "void " + ADAPTER + "restartDeviceType0(JNIEnv*, _jobject*, jlong)";
    static final String RESTART1 = "_jobject* " + ADAPTER + "restartDeviceType1(JNIEnv*, _jobject*, jlong, jshort, jshort)";
    static final int RESTART = 0x380;
    static final int RESTART_RESPONSE = 0x3A1;

    @Test
    void maskVersionAndDescriptorType2ComeBackWidenedInConstructorOrder() throws Exception {
        sim.cmd("device", "ia", "1.1.5", "mask", "FF FF", "descriptors",
                java.util.Map.of("2", "FF FF 12 34 05 FF 20 01 FF FF 00 00 E0 03"));
        long mark = sim.mark();
        assertEquals(65535, proxy.deviceDescriptorType0Read(ref, 0x10000 + DEVICE));
        DeviceDescriptorType2Read_Out d = proxy.deviceDescriptorType2Read(ref, DEVICE);
        assertSent(mark, TO_DEVICE + " 01 03 00", TO_DEVICE + " 01 03 02");
        assertEquals(List.of(65535, 0x1234, 5, 255, 1, 1, 7, 0x1FFF, 0, 0, 7, 3),
                List.of(d.getManufacturer(), d.getApplicationId(), d.getApplicationVersion(), d.getManagementProfile(),
                        d.getChannelCountA(), d.getChannelCodeA(), d.getChannelCountB(), d.getChannelCodeB(),
                        d.getChannelCountC(), d.getChannelCodeC(), d.getChannelCountD(), d.getChannelCodeD()));
    }

    @Test
    void descriptorFailures() throws Exception {
        // The device knows no descriptor type 2: it answers type 63.
        sim.cmd("device", "ia", "1.1.5", "mask", "20 10");
        assertRaises(NegativeResponseException.class, adapterMessage(TYPE2, "Negative Response", 8206),
                () -> proxy.deviceDescriptorType2Read(ref, DEVICE));
        // A failure inside the adapter returns 0 with the exception.
        assertRaises(DeviceServiceFailedException.class, invalidInput(TYPE0, "input.IndividualAddress"),
                () -> proxy.deviceDescriptorType0Read(ref, 0x10000));
        silence(0x300);
        assertRaises(ResponseTimeoutException.class, adapterMessage(TYPE0, "Response Timeout", 8196),
                () -> proxy.deviceDescriptorType0Read(ref, DEVICE));
    }

    @Test
    void restartsSendTheirTelegramsAndMasterResetTakesChannelFirstEraseCodeSecond() throws Exception {
        long mark = sim.mark();
        proxy.restartDeviceType0(ref, DEVICE);
        assertSent(mark, TO_DEVICE + " 01 03 80");

        sim.cmd("rule", "match", java.util.Map.of("apci", RESTART | 1), "times", 1,
                "reply", java.util.Map.of("apci", RESTART_RESPONSE, "data", "FF 01 02"));
        mark = sim.mark();
        // Java order: channel number 0, erase code 0x0102 (sent as 2, factory reset).
        RestartDeviceType1_Out out = proxy.restartDeviceType1(ref, DEVICE, (short) 0, (short) 0x0102);
        assertSent(mark, TO_DEVICE + " 03 03 81 02 00");
        assertEquals(255, out.getErrorCode()); // a result, not a failure
        assertEquals(258, out.getProcessTime());
    }

    @Test
    void masterResetInputRefusalsAreIllegalArguments() throws Exception {
        long mark = sim.mark();
        Object[][] refused = {
            {(short) 2, (short) 0, "input.ChannelNumber"},  // erase code 0 with channel 2
            {(short) 0, (short) -1, "input.EraseCode"},     // erase code 255
            {(short) 5, (short) 1, "input.ChannelNumber"},  // confirmed restart with channel 5
        };
        for (Object[] c : refused) {
            assertRaises(IllegalArgumentException.class, invalidInput(RESTART1, (String) c[2]),
                    () -> proxy.restartDeviceType1(ref, DEVICE, (Short) c[0], (Short) c[1]));
        }
        assertRaises(IllegalArgumentException.class, invalidInput(RESTART1, "input.IndividualAddress"),
                () -> proxy.restartDeviceType1(ref, 0, (short) 0, (short) 2));
        assertRaises(DeviceServiceFailedException.class, invalidInput(RESTART0, "input.IndividualAddress"),
                () -> proxy.restartDeviceType0(ref, 0x10000));
        assertNothingSent(mark);

        silence(RESTART | 1);
        assertRaises(ResponseTimeoutException.class, adapterMessage(RESTART1, "Response Timeout", 8196),
                () -> proxy.restartDeviceType1(ref, DEVICE, (short) 7, (short) 2));
        sim.ldataCon("negative", 1, 0);
        assertRaises(DeviceServiceFailedException.class, adapterMessage(RESTART0, "Negative L_DATA_Con", 8196),
                () -> proxy.restartDeviceType0(ref, DEVICE));
    }
}
