package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.logText;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

/** Received and transmitted packets, events and traffic levels reaching Java. */
class SerialPortCallbackTest {
    private static final String IND_A = "29 00 BC E0 12 34 0A 01 01 00 80";
    private static final String IND_B = "29 00 BC E0 12 35 0A 01 01 00 81";
    private static final String IND_C = "29 00 BC E0 12 36 0A 01 01 00 80";

    @Test
    void subscriptionsDeliverExactlyTheTelegramsTheyAreFor() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.created()) {
            long h = f.handle();
            f.sim = SimulatedTransceiver.start();
            f.proxy.open(h, f.sim.slavePath());
            // Connecting twice holds one subscription; only received telegrams are subscribed.
            f.proxy.connectPacketSignalRx(h);
            f.proxy.connectPacketSignalRx(h);
            long before = System.currentTimeMillis() * 1000;
            f.sim.inject(IND_A, 1);
            assertEquals(IND_A, f.nextRx(5));
            long stamp = f.recorder.rxTimestamps.take();
            long after = System.currentTimeMillis() * 1000;
            assertTrue(stamp >= before - 1_000_000 && stamp <= after + 1_000_000, "microseconds since 1970: " + stamp);
            f.proxy.send(h, bytes("11 00 BC E0 11 FE 0A 01 01 00 81"));
            assertEquals("2E 00 BC E0 11 FE 0A 01 01 00 81", f.nextRx(5));

            // Disconnected: nothing; a second disconnect does nothing.
            f.proxy.disconnectPacketSignalRx(h);
            f.proxy.disconnectPacketSignalRx(h);
            f.proxy.disconnectEventSignal(h);
            f.sim.inject(IND_B, 1);
            f.sim.flush(5);
            // Signals off: what arrives meanwhile is not delivered later.
            f.proxy.connectPacketSignalRx(h);
            f.proxy.enableSignals(h, false);
            f.sim.inject(IND_B, 1);
            f.sim.flush(5);
            f.proxy.enableSignals(h, true);
            f.proxy.enableSignals(h, true);
            f.sim.inject(IND_C, 1);
            assertEquals(IND_C, f.nextRx(5), "the first telegram after the switch");
            assertTrue(f.recorder.rx.isEmpty() && f.recorder.tx.isEmpty() && f.recorder.events.isEmpty(),
                    "no duplicate, no transmitted packet and no event without their subscriptions");
        }
    }

    @Test
    void aThrowingJavaCallbackIsLoggedAndClearedAndDeliveryGoesOn() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            BlockingQueue<String> thrown = new LinkedBlockingQueue<>();
            f.proxy.addListener(new SerialPortProxy.Listener() {
                @Override
                public void onRxPacket(byte[] telegram, long timestampMicros) {
                    if (isManagement(telegram)) return;
                    thrown.add(HEX.formatHex(telegram));
                    throw new IllegalStateException("listener failure on purpose");
                }
            });
            f.proxy.connectPacketSignalRx(h);
            f.sim.inject(IND_A, 1);
            f.sim.inject(IND_B, 1);
            assertEquals(IND_A, f.nextRx(5));
            assertEquals(IND_B, f.nextRx(5));
            expectNext(thrown, List.of(IND_A, IND_B), 5);
            String log = logText();
            assertTrue(log.contains("[vostrel.FT12SerialPortJniAdapter] void FT12SerialPortJniAdapter::onRxPacket("
                    + "std::tr1::shared_ptr<zadode::connector::AbstractPacket>): "
                    + "Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen."), log);
        }
    }

    @Test
    void aBurstRaisesTheTrafficLevelAndItFallsBackToZero() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            // Level 0 is reported on the monitor's thread, which neither switch may wait for.
            BlockingQueue<String> refusals = new LinkedBlockingQueue<>();
            AtomicBoolean tried = new AtomicBoolean();
            f.proxy.addListener(new SerialPortProxy.Listener() {
                @Override
                public void onRadioTrafficChanged(int level) {
                    if (level != 0 || tried.getAndSet(true)) return;
                    try {
                        f.proxy.enableSignals(h, false);
                        refusals.add("signals off");
                    } catch (StackAdapterServiceFailedException e) {
                        refusals.add(e.getMessage());
                    }
                    try {
                        f.proxy.destroyInstance(h);
                        refusals.add("destroyed");
                    } catch (StackAdapterServiceFailedException e) {
                        refusals.add(e.getMessage());
                    }
                }
            });
            // Let the level of the opening exchange settle at 0 first.
            Integer level;
            do {
                level = f.recorder.levels.poll(10, TimeUnit.SECONDS);
                assertNotNull(level, "the level after opening falls to 0");
            } while (level != 0);
            expectNext(refusals, List.of(
                    adapterMessage("void " + ADAPTER + "enableSignals(JNIEnv*, _jobject*, jboolean)",
                            "Illegal state: Die Signale können nicht aus diesem Callback-Thread heraus abgeschaltet werden.", "0"),
                    "void " + EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong): Der FT12SerialPortJniAdapter "
                            + "kann nicht aus einem Callback-Thread heraus zerstört werden."), 5);
            // 45 telegrams: whichever check they straddle, the levels are 1, 2, 1, 0.
            f.sim.cmd("inject", "cemi", IND_A, "count", 45, "wait", true);
            expectNext(f.recorder.levels, List.of(1, 2, 1, 0), 15);
        }
    }

    @Test
    void callbacksMayNotTearDownTheAdapterButMaySilenceTheSignals() throws Exception {
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            long h = f.handle();
            BlockingQueue<String> outcomes = new LinkedBlockingQueue<>();
            f.proxy.addListener(new SerialPortProxy.Listener() {
                @Override
                public void onRxPacket(byte[] telegram, long timestampMicros) {
                    if (isManagement(telegram)) return;
                    try {
                        f.proxy.destroyInstance(h);
                        outcomes.add("destroyed");
                    } catch (StackAdapterServiceFailedException e) {
                        outcomes.add(e.getMessage());
                    }
                    try {
                        f.proxy.enableSignals(h, false);
                        outcomes.add("signals off");
                    } catch (StackAdapterServiceFailedException e) {
                        outcomes.add(e.getMessage());
                    }
                }
            });
            f.proxy.connectPacketSignalRx(h);
            f.sim.inject(IND_A, 1);
            assertEquals("void " + EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong): Der FT12SerialPortJniAdapter "
                    + "kann nicht aus einem Callback-Thread heraus zerstört werden.", outcomes.poll(5, TimeUnit.SECONDS));
            assertEquals("signals off", outcomes.poll(5, TimeUnit.SECONDS));
            assertEquals(h, f.handle());
            assertEquals(IND_A, f.nextRx(5));
            f.sim.inject(IND_B, 1);
            f.sim.flush(5);
            assertTrue(f.proxy.isOpen(h), "requests keep working with signals off");
            f.proxy.send(h, bytes("11 00 BC E0 11 FE 0A 01 01 00 81"));
            // The receive thread hands a frame to a waiting request before it offers
            // it to the signals: a local management round trip after the send makes
            // sure the send's confirmation has been offered (and dropped) already.
            f.proxy.setIndividualAddress(h, f.proxy.getIndividualAddress(h));
            // Signals on again and a sentinel through the line: the first telegram
            // that reaches Java must be the sentinel, not one from the silent time.
            f.proxy.enableSignals(h, true);
            f.sim.inject(IND_A, 1);
            assertEquals(IND_A, f.nextRx(10), "nothing is delivered with signals off");
        }
    }

    @Test
    void noCallbackReachesJavaAfterDestroyInstanceHasReturned() throws Exception {
        SerialPortFixture f = SerialPortFixture.opened();
        try {
            long h = f.handle();
            AtomicBoolean destroyed = new AtomicBoolean();
            AtomicInteger late = new AtomicInteger();
            f.proxy.addListener(new SerialPortProxy.Listener() {
                @Override
                public void onRxPacket(byte[] telegram, long timestampMicros) {
                    if (destroyed.get()) late.incrementAndGet();
                }

                @Override
                public void onRadioTrafficChanged(int level) {
                    if (destroyed.get()) late.incrementAndGet();
                }
            });
            f.proxy.connectPacketSignalRx(h);
            f.sim.inject(IND_A, 300);
            assertEquals(IND_A, f.nextRx(5));
            f.proxy.destroyInstance(h);
            destroyed.set(true);
            assertEquals(0L, f.handle());
            f.sim.cmd("cancel");
            f.sim.flush(10);
            // A sentinel through a new adapter on the same line: by the time it has
            // been received, a delivery still under way in the old one would have landed.
            SerialPortFixture.Recorder probe = new SerialPortFixture.Recorder();
            SerialPortProxy second = new SerialPortProxy();
            second.addListener(probe);
            second.createInstance(3);
            try {
                second.open(second.getHandle(), f.sim.slavePath());
                second.connectPacketSignalRx(second.getHandle());
                f.sim.inject(IND_B, 1);
                byte[] b;
                do {
                    b = probe.rx.poll(10, TimeUnit.SECONDS);
                    assertNotNull(b, "the sentinel arrives");
                } while (SerialPortFixture.isManagement(b) || !IND_B.equals(HEX.formatHex(b)));
            } finally {
                second.destroyInstance(second.getHandle());
            }
            assertEquals(0, late.get());
        } finally {
            f.close();
        }
    }
}
