package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/** Unconfigured radio devices found in the all-zero RF domain, as a list of serial numbers. */
class DeviceDiscoveryTest extends DeviceServicesTestBase {
    static final String FIND = "_jobject* " + ADAPTER + "findUnconfiguredDevices(JNIEnv*, _jobject*, jint)";
    /** The transceiver's own RF domain address in the simulator's default table. */
    static final String OWN_DOMAIN = "00 00 DE AD 00 01";

    @AfterEach
    void clearDevices() {
        sim.cmd("rf_clear");
    }

    @Test
    void serialNumbersComeInArrivalOrderWithDuplicatesAndTheDomainIsRestored() throws Exception {
        sim.cmd("rf_unconfigured", "sns", List.of("00 00 00 00 00 01", "01 00 00 00 00 00"), "spacing", 0.05);
        sim.cmd("rf_unconfigured", "sn", "00 FA 10 00 00 09", "delay", 0.15, "count", 2);
        long mark = sim.mark();
        List<Long> found = proxy.findUnconfiguredDevices(ref, 600);
        assertEquals(List.of(1L, 1L << 40, 0x00FA_1000_0009L, 0x00FA_1000_0009L), found);
        assertEquals(List.of("11 00 9C 60 00 00 05 FF 05 03 D5 00 0B 10 01"), sentSince(mark));
        assertEquals(OWN_DOMAIN, sim.property(0, 82));
    }

    @Test
    void noDeviceGivesAnEmptyList() throws Exception {
        assertEquals(List.of(), proxy.findUnconfiguredDevices(ref, 100));
        assertLogged(FIND + ": Kein unkonfiguriertes Gerät gefunden!");
        assertEquals(OWN_DOMAIN, sim.property(0, 82));
    }

    @Test
    void aNegativeWaitTimeIsRefusedBeforeTheDomainAddressIsTouched() throws Exception {
        long mark = sim.mark();
        assertRaises(DeviceServiceFailedException.class, invalidInput(FIND, "input.WaitTime"),
                () -> proxy.findUnconfiguredDevices(ref, -1));
        assertEquals(List.of(), sim.frames("host", "data", "", mark));
    }

    @Test
    void aMissingConfirmationIsTheResponseTimeOutAndTheDomainIsRestored() throws Throwable {
        sim.cmd("ldata_con", "mode", "none", "match", "11 00 9C 60 00 00 05 FF", "count", 1);
        withTxThread(() -> assertRaises(ResponseTimeoutException.class, adapterMessage(FIND, "Response Timeout", 8196),
                () -> proxy.findUnconfiguredDevices(ref, 100)));
        assertEquals(OWN_DOMAIN, sim.property(0, 82));
    }
}
