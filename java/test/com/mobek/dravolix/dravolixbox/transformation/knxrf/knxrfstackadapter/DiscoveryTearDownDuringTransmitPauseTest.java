package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.function.LongSupplier;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * A destroyInstance 0.3 s into a discovery, while the transmit thread holds the discovery's
 * first request behind its pause: the destroy ends the call with "Operation cancelled", the
 * queued request is taken back and never sent, and where the discovery had set the RF domain
 * address aside, its write back is queued once and goes out at the thread's pace (the 2 s pause)
 * or stays queued (the 60 s pause), while the port holds its own domain again at once.
 */
class DiscoveryTearDownDuringTransmitPauseTest {
    /** Far above a tear-down's one exchange, far below the long pause. */
    private static final long BOUND_S = 20;
    private static final String OWN_DOMAIN = "00 00 DE AD 00 01";
    private static final long OWN_DOMAIN_LONG = 0x0000DEAD0001L;
    /** A local-management write of the RF domain address (device object, PID 82). */
    private static final String DOMAIN_WRITE = "F6 00 00 01 52 10 01";

    /** A discovery on its own proxy of the port, and the proxy's destroyInstance (once). */
    record Discovery(Callable<?> call, Callable<?> destroy) {}

    interface Destroy {
        void of(long handle) throws Exception;
    }

    /** The proxy's destroyInstance, unless it is destroyed already. */
    static Callable<?> destroying(LongSupplier handle, Destroy destroy) {
        return () -> {
            if (handle.getAsLong() != 0) destroy.of(handle.getAsLong());
            return "ended";
        };
    }

    interface Make {
        Discovery on(SerialPortProxy port) throws Exception;
    }

    static Discovery unconfigured(SerialPortProxy port) throws Exception {
        DeviceServicesProxy p = new DeviceServicesProxy();
        p.createInstance(port.getHandle());
        return new Discovery(() -> p.findUnconfiguredDevices(p.getHandle(), 1000), destroying(p::getHandle, p::destroyInstance));
    }

    static Discovery justPowered(SerialPortProxy port) throws Exception {
        SystemBroadcastServicesProxy p = new SystemBroadcastServicesProxy();
        p.createInstance(port.getHandle());
        return new Discovery(() -> p.findJustPoweredDevices(p.getHandle(), 1000), destroying(p::getHandle, p::destroyInstance));
    }

    static List<Arguments> cases() {
        return TearDownDuringTransmitPauseTest.atBothPauses(List.of(
                new Object[] {"device services findUnconfiguredDevices", (Make) DiscoveryTearDownDuringTransmitPauseTest::unconfigured,
                    "DeviceServiceFailedException", true},
                new Object[] {"system broadcast findJustPoweredDevices", (Make) DiscoveryTearDownDuringTransmitPauseTest::justPowered,
                    "SystemBroadcastServiceFailedException", false}));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cases")
    void aDestroyEndsTheDiscoveryAsCancelledAndOnlyTheWriteBackOfTheDomainIsLeftToGoOut(String name, long pause,
            Make make, String failureClass, boolean writesDomain) throws Exception {
        SerialPortFixture.ensureLogDirectory();
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            SerialPortProxy port = new SerialPortProxy();
            port.createInstance(3);
            Discovery discovery = null;
            try {
                port.open(port.getHandle(), sim.slavePath());
                assertEquals(OWN_DOMAIN, sim.property(0, 82));
                discovery = make.on(port);
                port.startTxThread(port.getHandle(), pause);
                long mark = sim.mark();
                Discovery running = discovery;
                CompletableFuture<String> call =
                        CompletableFuture.supplyAsync(() -> TearDownDuringTransmitPauseTest.outcome(running.call()));
                Thread.sleep(300); // the discovery's first request waits in the queue, behind the pause
                CompletableFuture<String> end =
                        CompletableFuture.supplyAsync(() -> TearDownDuringTransmitPauseTest.outcome(running.destroy()));
                assertEquals("returned ended", end.get(BOUND_S, TimeUnit.SECONDS), name);
                String seen = call.get(BOUND_S, TimeUnit.SECONDS);
                assertTrue(seen.startsWith(failureClass + ": ") && seen.contains("Operation cancelled ErrorCode (0x2003)"),
                        name + ": " + seen);
                // The port's receive filter has its own domain again at once.
                assertEquals(OWN_DOMAIN_LONG, port.getRfDomainAddress(port.getHandle()), name);

                List<String> expected = new ArrayList<>();
                if (writesDomain && pause < BOUND_S * 1000) {
                    // The write back, queued once, goes out in the thread's next cycle.
                    assertEquals(DOMAIN_WRITE + " " + OWN_DOMAIN, sim.waitHostCemi(DOMAIN_WRITE, BOUND_S, mark), name);
                    expected.add(DOMAIN_WRITE + " " + OWN_DOMAIN);
                }
                // Past the short pause: a request left in the queue would be on the line now.
                Thread.sleep(2500);
                // Neither the discovery's request nor its local management (the zeroing, a mask-version
                // read before it) ever reached the line.
                assertEquals(expected, sim.hostCemi("", mark), name + ": what the line carried");
                assertEquals(OWN_DOMAIN, sim.property(0, 82), name + ": the transceiver keeps its own domain");
            } finally {
                if (discovery != null) discovery.destroy().call();
                if (port.getHandle() != 0) port.destroyInstance(port.getHandle());
            }
        }
    }
}
