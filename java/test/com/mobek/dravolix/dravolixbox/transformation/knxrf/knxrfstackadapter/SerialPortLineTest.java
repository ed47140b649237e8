package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/** Opening and closing the line, layers, mask version and addresses against the simulator. */
class SerialPortLineTest {

    @Test
    void openAndCloseRaiseTheirEventsAndASecondOpenKeepsTheOpenDevice() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            String device = f.sim.slavePath();
            assertTrue(f.proxy.isOpen(h));
            assertEquals(device, f.proxy.getSerialDeviceName(h));
            Map<String, Object> line = f.sim.lineSettings();
            assertEquals(19200, ((Number) line.get("ispeed")).intValue(), line.toString());
            assertEquals(1, ((Number) line.get("stop_bits")).intValue(), line.toString());

            long mark = f.sim.mark();
            f.proxy.open(h, "/dev/some-other-device");
            assertEquals(device, f.proxy.getSerialDeviceName(h), "the name of the device that is open");
            assertEquals(1, f.proxy.getLayer(h));
            assertEquals(List.of(), f.sim.hostCemi("", mark), "a no-op open and a held layer send nothing");

            f.proxy.close(h);
            f.expectEvents(3L, 4L);
            assertFalse(f.proxy.isOpen(h));
            f.proxy.close(h);
            // The subscription outlasts close; the second close raised nothing.
            f.proxy.open(h, device);
            f.expectEvents(1L, 2L);
            assertTrue(f.proxy.isOpen(h));
        }
    }

    @Test
    void layersAreRefusedOrWrittenWithReadBack() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            String sig = "void " + ADAPTER + "setLayer(JNIEnv*, _jobject*, jint)";
            long mark = f.sim.mark();
            for (Object[] c : new Object[][] {{2, "2"}, {4, "4"}, {-1, "4294967295"}}) {
                assertEquals(adapterMessage(sig, "The layer is not supported.: " + c[1], "1005"),
                        messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.setLayer(h, (Integer) c[0])));
                f.expectEvents(0L);
            }
            assertEquals(adapterMessage(sig, "The layer is not supported.", "1005"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.setLayer(h, 0)));
            assertEquals(List.of(), f.sim.hostCemi("", mark), "refused layers send nothing");
            assertEquals(1, f.proxy.getLayer(h));
            assertEquals(1, f.proxy.getSupportedLayers(h));

            f.proxy.setLayer(h, 1);
            assertEquals(List.of("F6 00 08 01 34 10 01 00", "FC 00 08 01 34 10 01"), f.sim.hostCemi("", mark));

            // A read-back that differs fails the write and leaves the layer not held.
            f.sim.setProperty(8, 52, "01");
            f.sim.failProperty(8, 52, "write", "ignore", 0, -1);
            assertEquals(adapterMessage(sig, "Write local device management falied.: Layer was not written", "1008"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.setLayer(h, 1)));
            mark = f.sim.mark();
            assertEquals(1, f.proxy.getLayer(h), "the layer held before");
            assertEquals(List.of(), f.sim.hostCemi("", mark));
        }
    }

    @Test
    void maskVersionIsReadOnceAndAMissingConfirmationTimesOut() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            f.sim.failProperty(0, 83, "read", "silent", 0, 1);
            assertEquals(adapterMessage("jint " + ADAPTER + "getMaskVersion(JNIEnv*, _jobject*)", "Timeout", "0"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.getMaskVersion(h)));
            assertEquals(0x2010, f.proxy.getMaskVersion(h));
            long mark = f.sim.mark();
            assertEquals("RF Bi directional", f.proxy.getMaskVersionString(h));
            assertEquals(0x2010, f.proxy.getMaskVersion(h));
            assertEquals(List.of(), f.sim.hostCemi("", mark), "the held mask version is not read again");
        }
    }

    @Test
    void addressesAreHeldAndWrittenWithReadBack() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            long mark = f.sim.mark();
            assertEquals(0x11FE, f.proxy.getIndividualAddress(h));
            assertEquals(0x0000DEAD0001L, f.proxy.getRfDomainAddress(h));
            assertEquals(List.of(), f.sim.hostCemi("", mark), "read at open");
            assertEquals(0x00FA01020304L, f.proxy.getSerialNumber(h));
            assertEquals(0x00FA01020304L, f.proxy.getSerialNumber(h));
            assertEquals(List.of("FC 00 00 01 0B 10 01"), f.sim.hostCemi("", mark), "the serial number is read once");

            f.proxy.setIndividualAddress(h, 0x1234);
            assertEquals(0x1234, f.proxy.getIndividualAddress(h));
            assertEquals("12", f.sim.property(0, 57));
            assertEquals("34", f.sim.property(0, 58));

            // Bits 63..48 are dropped.
            f.proxy.setRfDomainAddress(h, 0x7FFF030405060708L);
            assertEquals("03 04 05 06 07 08", f.sim.property(0, 82));
            assertEquals(0x030405060708L, f.proxy.getRfDomainAddress(h));

            String setIa = "void " + ADAPTER + "setIndividualAddress(JNIEnv*, _jobject*, jint)";
            mark = f.sim.mark();
            for (int tooLarge : new int[] {0x10000, -1}) {
                assertEquals(adapterMessage(setIa, "Write local device management falied.: Individual address was not written", "1008"),
                        messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.setIndividualAddress(h, tooLarge)));
            }
            assertEquals(List.of(), f.sim.hostCemi("", mark), "an address above 16 bits is refused before any write");
            assertEquals(0x1234, f.proxy.getIndividualAddress(h));

            f.sim.failProperty(0, 11, "write", "ignore", 0, -1);
            assertEquals(adapterMessage("void " + ADAPTER + "setSerialNumber(JNIEnv*, _jobject*, jlong)",
                            "Write local device management falied.: Serial number was not written", "1008"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.setSerialNumber(h, 0x010203040506L)));
            assertEquals(0x00FA01020304L, f.proxy.getSerialNumber(h));

            f.proxy.close(h);
            f.expectEventsAfterErrors(3L, 4L);
            assertEquals(0x1234, f.proxy.getIndividualAddress(h), "held values survive close");
            assertEquals(adapterMessage(setIa, "Illegal state: Port is not open", "0"),
                    messageOf(StackAdapterServiceFailedException.class, () -> f.proxy.setIndividualAddress(h, 0x1101)));
        }
    }
}
