package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;

/**
 * The collecting reads switch the port's signals on for themselves: they work while Java has
 * them off, overlapping collectors on one port each get every answer, and afterwards the
 * signals are as Java left them.
 */
class CollectorSignalsTest extends BroadcastTestBase {
    private static final String SN1 = "00 FA 00 00 00 01";
    private static final String DOA1 = "00 00 BE EF 00 01";

    private static List<Long> serials(List<DomainAddressReadServices_Out> list) {
        List<Long> out = new ArrayList<>();
        for (DomainAddressReadServices_Out o : list) out.add(o.getSerialNumber());
        return out;
    }

    @Test
    void overlappingCollectorsWithSignalsOffEachGetEveryAnswerAndLeaveThemOff() throws Exception {
        SerialPortFixture.Recorder rx = new SerialPortFixture.Recorder();
        port.addListener(rx);
        SystemBroadcastServicesProxy second = new SystemBroadcastServicesProxy();
        second.createInstance(port.getHandle());
        try {
            port.connectPacketSignalRx(port.getHandle());
            port.enableSignals(port.getHandle(), false);
            // In programming mode and in the selected range: it answers both reads, 0.6 s after each.
            device(SN1, 0x1105, DOA1, true, "delay", 0.6);

            long mark = sim.mark();
            AtomicReference<Object> first = new AtomicReference<>();
            Thread reader = new Thread(() -> {
                try {
                    first.set(system.domainAddressProgModeRead(s(), 2500));
                } catch (Throwable t) {
                    first.set(t);
                }
            });
            reader.start();
            sim.waitHostCemi("11", 5, mark);
            List<DomainAddressReadServices_Out> selective =
                    second.domainAddressSelectiveRead(second.getHandle(), (short) 1, 0, 0xFFFFFFFFFFFFL, 1500);
            reader.join();
            assertEquals(List.of(0x00FA00000001L, 0x00FA00000001L), serials(selective));
            @SuppressWarnings("unchecked")
            List<DomainAddressReadServices_Out> progMode = (List<DomainAddressReadServices_Out>) first.get();
            assertEquals(List.of(0x00FA00000001L, 0x00FA00000001L), serials(progMode));

            // Signals are off again: this frame reaches no handler; once they are on, the next one does.
            rx.rx.clear();
            sim.injectFields("src", "0x1109", "dst", "1/1/1", "group", true, "apci", 0x080, "data", "01", "wait", true);
            port.enableSignals(port.getHandle(), true);
            sim.injectFields("src", "0x1109", "dst", "1/1/2", "group", true, "apci", 0x080, "data", "02", "wait", true);
            byte[] next = rx.rx.poll(5, java.util.concurrent.TimeUnit.SECONDS);
            while (next != null && SerialPortFixture.isManagement(next)) {
                next = rx.rx.poll(5, java.util.concurrent.TimeUnit.SECONDS);
            }
            org.junit.jupiter.api.Assertions.assertNotNull(next, "no telegram once signals were on");
            String hex = SerialPortFixture.HEX.formatHex(next);
            org.junit.jupiter.api.Assertions.assertTrue(hex.endsWith("09 02 02 00 80 02"), hex);
        } finally {
            port.enableSignals(port.getHandle(), true);
            port.disconnectPacketSignalRx(port.getHandle());
            port.removeListener(rx);
            second.destroyInstance(second.getHandle());
        }
    }
}
