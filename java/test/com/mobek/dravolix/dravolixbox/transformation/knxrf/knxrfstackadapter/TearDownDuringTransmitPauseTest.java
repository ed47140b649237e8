package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * A tear-down (or a close of the line) while a call of another Java thread waits in the
 * transmit queue, behind the transmit thread's pause: the tear-down ends the call with its
 * failure and its request is taken back, never sent. The pause is either a little longer than
 * the test waits for the request (2 s: a request left queued would go out) or far longer than
 * any bound here (60 s).
 */
class TearDownDuringTransmitPauseTest {
    /** Far above a tear-down's one exchange, far below the long pause. */
    private static final long BOUND_S = 20;
    private static final String WRITE = "11 00 BC E0 11 FE 0A 01 01 00 81";

    /** The proxies of one case on the port: the call that waits, and what ends it. */
    interface Proxies {
        Callable<?> call();

        void end() throws Exception;

        /** Destroys what is left once the case is over. */
        void release() throws Exception;
    }

    interface Make {
        Proxies on(SerialPortProxy port) throws Exception;
    }

    static Proxies deviceServices(SerialPortProxy port) throws Exception {
        DeviceServicesProxy p = new DeviceServicesProxy();
        p.createInstance(port.getHandle());
        return new Proxies() {
            public Callable<?> call() {
                return () -> p.propertyValueRead(p.getHandle(), 0x1105, (short) 0, (short) 11, (short) 1, (short) 1);
            }

            public void end() throws Exception {
                p.destroyInstance(p.getHandle());
            }

            public void release() throws Exception {
                if (p.getHandle() != 0) p.destroyInstance(p.getHandle());
            }
        };
    }

    static Proxies broadcast(SerialPortProxy port, boolean localisation) throws Exception {
        BroadcastServicesProxy p = new BroadcastServicesProxy();
        p.createInstance(port.getHandle());
        return new Proxies() {
            public Callable<?> call() {
                if (localisation) return () -> { p.writeLocalisationMode(p.getHandle(), true); return null; };
                return () -> p.individualAddressSerialNumberRead(p.getHandle(), 0x00FA10000005L);
            }

            public void end() throws Exception {
                p.destroyInstance(p.getHandle());
            }

            public void release() throws Exception {
                if (p.getHandle() != 0) p.destroyInstance(p.getHandle());
            }
        };
    }

    static Proxies systemBroadcast(SerialPortProxy port) throws Exception {
        SystemBroadcastServicesProxy p = new SystemBroadcastServicesProxy();
        p.createInstance(port.getHandle());
        return new Proxies() {
            public Callable<?> call() {
                return () -> p.domainAddressSerialNumberRead(p.getHandle(), 0x00FA10000005L);
            }

            public void end() throws Exception {
                p.destroyInstance(p.getHandle());
            }

            public void release() throws Exception {
                if (p.getHandle() != 0) p.destroyInstance(p.getHandle());
            }
        };
    }

    static Proxies objectServerRead(SerialPortProxy port) throws Exception {
        ObjectServerProxy s = new ObjectServerProxy();
        s.createInstance(port.getHandle(), ":memory:", new ComObject());
        ComObject o = ObjectServerTestBase.busObject(1, 7);
        s.addComObject(s.getHandle(), o);
        s.addGroupAddress(s.getHandle(), "ga1", 0x0A01, "ga 1");
        s.setAssociations(s.getHandle(), 1, "ga1", new java.util.ArrayList<>());
        return new Proxies() {
            public Callable<?> call() {
                return () -> s.readFromBus(s.getHandle(), 1);
            }

            public void end() throws Exception {
                s.destroyInstance(s.getHandle());
            }

            public void release() throws Exception {
                if (s.getHandle() != 0) s.destroyInstance(s.getHandle());
            }
        };
    }

    /** The serial port's own send, ended by the port's destroyInstance or by its close. */
    static Proxies serialPortSend(SerialPortProxy port, boolean destroy) {
        return new Proxies() {
            public Callable<?> call() {
                return () -> { port.send(port.getHandle(), SerialPortFixture.bytes(WRITE)); return null; };
            }

            public void end() throws Exception {
                if (destroy) port.destroyInstance(port.getHandle());
                else port.close(port.getHandle());
            }

            public void release() {}
        };
    }

    static final String CANCELLED = "Operation cancelled ErrorCode (0x2003)";
    static final String UNCONFIRMED = "FT12SerialPortJniAdapter::send(JNIEnv*, _jobject*, _jbyteArray*): Timeout ErrorCode (0x0)";

    static List<Arguments> cases() {
        List<Object[]> table = List.of(
                new Object[] {"device services property read, destroyInstance", (Make) TearDownDuringTransmitPauseTest::deviceServices, CANCELLED},
                new Object[] {"broadcast serial-number read, destroyInstance", (Make) p -> broadcast(p, false), CANCELLED},
                new Object[] {"broadcast localisation mode, destroyInstance", (Make) p -> broadcast(p, true), CANCELLED},
                new Object[] {"system broadcast serial-number read, destroyInstance", (Make) TearDownDuringTransmitPauseTest::systemBroadcast,
                    CANCELLED},
                new Object[] {"object server read, destroyInstance", (Make) TearDownDuringTransmitPauseTest::objectServerRead,
                    "ObjectServerJniAdapter::readFromBus(JNIEnv*, _jobject*, jint): Timeout"},
                new Object[] {"serial port send, destroyInstance", (Make) p -> serialPortSend(p, true), UNCONFIRMED},
                new Object[] {"serial port send, close", (Make) p -> serialPortSend(p, false), UNCONFIRMED});
        return atBothPauses(table);
    }

    /** Each row at the short and at the long pause: its name with the pause, the pause, the rest of the row. */
    static List<Arguments> atBothPauses(List<Object[]> table) {
        List<Arguments> all = new java.util.ArrayList<>();
        for (long pause : new long[] {2000, 60000}) {
            for (Object[] row : table) {
                Object[] args = new Object[row.length + 1];
                args[0] = row[0] + ", pause " + pause;
                args[1] = pause;
                System.arraycopy(row, 1, args, 2, row.length - 1);
                all.add(Arguments.of(args));
            }
        }
        return all;
    }

    static String outcome(Callable<?> call) {
        try {
            return "returned " + call.call();
        } catch (Throwable t) {
            return t.getClass().getSimpleName() + ": " + t.getMessage();
        }
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cases")
    void endsTheWaitingCallWithItsFailureAndItsRequestIsNeverSent(String name, long pause, Make make, String failure)
            throws Exception {
        SerialPortFixture.ensureLogDirectory();
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            sim.cmd("device", "ia", "1.1.5", "sn", "00 FA 10 00 00 05", "name", "test device");
            SerialPortProxy port = new SerialPortProxy();
            port.createInstance(3);
            Proxies proxies = null;
            try {
                port.open(port.getHandle(), sim.slavePath());
                proxies = make.on(port);
                port.startTxThread(port.getHandle(), pause);
                long mark = sim.mark();
                Proxies ending = proxies;
                CompletableFuture<String> call = CompletableFuture.supplyAsync(() -> outcome(ending.call()));
                Thread.sleep(300); // the request waits in the queue, behind the pause
                CompletableFuture<String> end = CompletableFuture.supplyAsync(() -> outcome(() -> {
                    ending.end();
                    return "ended";
                }));
                assertEquals("returned ended", end.get(BOUND_S, TimeUnit.SECONDS), name);
                String seen = call.get(BOUND_S, TimeUnit.SECONDS);
                assertTrue(seen.endsWith(failure + "\n") || seen.contains(failure), name + ": " + seen);
                // Past the short pause: a request left in the queue would be on the line now.
                Thread.sleep(2500);
                assertEquals(List.of(), sim.hostCemi("11", mark), name + ": the request was taken back");
            } finally {
                if (proxies != null) proxies.release();
                if (port.getHandle() != 0) port.destroyInstance(port.getHandle());
            }
        }
    }
}
