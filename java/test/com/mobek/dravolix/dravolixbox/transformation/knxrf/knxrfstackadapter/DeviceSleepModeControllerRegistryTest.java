package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The registry, the list of devices to ping and the Java lists they come in. */
class DeviceSleepModeControllerRegistryTest extends SleepModeTestBase {

    /** A device whose serial-number getter throws. */
    static final class ThrowingData extends DeviceSleepModeData {
        ThrowingData() {
            super(0, 0, true, false);
        }

        @Override
        public long getSerialNumber() {
            throw new IllegalStateException("no serial number");
        }
    }

    @Test
    void hasAndRemoveDeviceGoBySerialNumberAlone() throws Exception {
        long wide = 0x0000123456789ABCL; // needs more than 32 bits
        controller.disableSleepModeAtDevice(ref, wide, 0x1105, (short) 300, false);
        controller.disableSleepModeAtDevice(ref, serial(2), 0x71105, (short) -1, true);
        controller.disableSleepModeAtDevice(ref, wide, 0x2222, (short) 1, true); // the first registration stays
        Object[][] cases = {
            // serial number asked, individual address, expected
            {wide, 0x1105L, true},
            {wide, 0xFFFFL, true},
            {wide | (0xABCDL << 48), 0L, true}, // bits 63..48 do not count
            {serial(2), 0x1105L, true},
            {serial(3), 0x1103L, false},
        };
        for (Object[] c : cases) {
            assertEquals(c[2], controller.has(ref, (Long) c[0], (Long) c[1]), "has " + Long.toHexString((Long) c[0]));
        }
        controller.removeDevice(ref, wide, 0x4444); // another address removes it all the same
        controller.removeDevice(ref, serial(9), 0x1109); // not registered: nothing happens
        assertFalse(controller.has(ref, wide, 0x1105));
        assertTrue(controller.has(ref, serial(2), 0));
        controller.clear(ref);
        assertFalse(controller.has(ref, serial(2), 0));
    }

    @Test
    void cancelReturnsWhatItHandledInListOrder() throws Exception {
        long wide = 0x0000FEDCBA987654L;
        controller.disableSleepModeAtDevices(ref, Arrays.asList(sleeping(1, false), powered(5), powered(5),
                new DeviceSleepModeData(wide, 0x1106, true, true)));
        assertTrue(controller.has(ref, serial(1), 0));
        assertFalse(controller.has(ref, serial(5), 0), "a powered device is only pinged");
        // removeDevice and clear leave the devices to ping alone.
        controller.clear(ref);
        ArrayList<Long> result = controller.cancelDisableSleepModeAtDevices(ref, Arrays.asList(
                sleeping(1, false), new DeviceSleepModeData(wide, 0, true, false), powered(5), powered(8), sleeping(9, true)));
        assertEquals(longs(serial(1), wide, serial(5), serial(5), serial(9)), result);
        assertEquals(List.of(), controller.cancelDisableSleepModeAtDevices(ref, Arrays.asList(powered(5))),
                "both entries went with one cancel");
        ArrayList<Long> empty = controller.cancelDisableSleepModeAtDevices(ref, new ArrayList<>());
        assertNotNull(empty);
        assertEquals(0, empty.size());
    }

    @Test
    void nullListsChangeNothingAndBadElementsAreSkipped() throws Exception {
        controller.disableSleepModeAtDevices(ref, null);
        assertNull(controller.cancelDisableSleepModeAtDevices(ref, null));
        controller.enableLocalisationModeAtDevices(ref, null);

        @SuppressWarnings({"unchecked", "rawtypes"})
        List<DeviceSleepModeData> mixed = (List) Arrays.asList(sleeping(1, false), null, "not a device",
                new ThrowingData(), sleeping(2, false));
        controller.disableSleepModeAtDevices(ref, mixed);
        assertTrue(controller.has(ref, serial(1), 0));
        assertTrue(controller.has(ref, serial(2), 0));
        assertEquals(longs(serial(1), serial(2)), controller.cancelDisableSleepModeAtDevices(ref, mixed));
        assertFalse(controller.has(ref, serial(1), 0));

        // A list whose get throws: what was read before stands, the call returns normally.
        List<DeviceSleepModeData> failing = new ArrayList<>(List.of(sleeping(3, false))) {
            @Override
            public DeviceSleepModeData get(int index) {
                if (index > 0) throw new IndexOutOfBoundsException("gone");
                return super.get(index);
            }

            @Override
            public int size() {
                return 2;
            }
        };
        controller.disableSleepModeAtDevices(ref, failing);
        assertTrue(controller.has(ref, serial(3), 0));

        @SuppressWarnings({"unchecked", "rawtypes"})
        List<Long> serials = (List) Arrays.asList(null, "x", serial(4));
        controller.enableLocalisationModeAtDevices(ref, serials); // the Long among them is listed
        controller.disableLocalisationModeAtDevices(ref);
    }
}
