package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;

/** Object-server events to Java and the tear-down while they run. */
class ObjectServerEventTest extends ObjectServerTestBase {

    /** Objects 1 and 2 listen on group address 0x0E01; object 3 on 0x0E03. */
    private void twoListenersAndOne() throws Exception {
        server.addComObject(ref, busObject(1, 7));
        server.addComObject(ref, busObject(2, 7));
        server.addComObject(ref, busObject(3, 7));
        server.addGroupAddress(ref, "shared", 0x0E01, "shared");
        server.addGroupAddress(ref, "single", 0x0E03, "single");
        server.setAssociations(ref, 1, "shared", new ArrayList<>());
        server.setAssociations(ref, 2, "shared", new ArrayList<>());
        server.setAssociations(ref, 3, "single", new ArrayList<>());
    }

    @Test
    void writesAlwaysReachJavaAndOtherEventsOnlyWhenEnabled() throws Exception {
        server.connectEventSignal(ref);
        server.connectEventSignal(ref); // a second connect leaves one subscription
        twoListenersAndOne();
        injectWrite(0x0E01, "05");
        List<Call> writes = recorder.take(2, 3);
        assertEquals("[write 7 [1], write 7 [2]]", writes.toString());
        assertArrayEquals(bytes(5), writes.get(1).values.get(0));
        assertNotEquals(Thread.currentThread(), writes.get(0).thread);
        assertFalse(writes.get(0).thread.isDaemon(), "the radio's thread is attached for the call");

        server.enableAllObjectServerEvents(ref, true);
        // Both objects still carry the modified mark from the write above: the unchanged
        // value is reported as modified once, then the marks are cleared.
        injectWrite(0x0E01, "05");
        assertEquals("[event 5 [1, 2], write 7 [1], write 7 [2]]", recorder.take(3, 3).toString());
        injectWrite(0x0E01, "05");
        assertEquals("[write 7 [1], write 7 [2]]", recorder.take(2, 3).toString());
        injectWrite(0x0E01, "06");
        List<Call> changed = recorder.take(3, 3);
        assertEquals("[event 5 [1, 2], write 7 [1], write 7 [2]]", changed.toString());
        assertArrayEquals(bytes(6), changed.get(0).objects.get(1).getValue());

        // Events of Java calls arrive on the calling thread, before the call returns.
        server.addComObject(ref, object(4, 7));
        server.removeComObject(ref, 4);
        server.clear(ref); // no objects: never reaches Java
        List<Call> own = recorder.drain();
        assertEquals("[event 1 [4], event 2 [4]]", own.toString());
        for (Call c : own) assertEquals(Thread.currentThread(), c.thread);

        server.enableAllObjectServerEvents(ref, false);
        twoListenersAndOne();
        assertEquals(List.of(), recorder.drain());
        server.disconnectEventSignal(ref);
        server.disconnectEventSignal(ref); // without a subscription: nothing
        injectWrite(0x0E03, "07");
        awaitValue(3, bytes(7));
        server.connectEventSignal(ref);
        injectWrite(0x0E03, "08");
        Call last = recorder.next(3);
        assertEquals("write 7 [3]", last.toString());
        assertArrayEquals(bytes(8), last.values.get(0)); // the write while disconnected did not arrive
    }

    @Test
    void throwingHandlersAreLoggedAndClearedAndDeliveryGoesOn() throws Exception {
        twoListenersAndOne();
        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);
        recorder.onWrite = () -> {
            throw new IllegalStateException("handler failed");
        };
        recorder.onAnyEvent = recorder.onWrite;
        injectWrite(0x0E01, "09");
        assertEquals("[event 5 [1, 2], write 7 [1], write 7 [2]]", recorder.take(3, 3).toString());
        server.addComObject(ref, object(5, 7)); // returns normally although its handler threw
        assertEquals("[event 1 [5]]", recorder.drain().toString());
        assertLogged(ON_EVENT + ": Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen.");
        injectWrite(0x0E03, "0A");
        assertEquals("[event 5 [3], write 7 [3]]", recorder.take(2, 3).toString());
    }

    @Test
    void handlersMayDisconnectAndChangeSumStatesFromInsideACallback() throws Exception {
        twoListenersAndOne();
        server.connectEventSignal(ref);
        recorder.onWrite = () -> {
            try {
                server.addSumstateDatapointComObject(ref, 9, 0x0F09);
                server.removeSumstateDatapointComObject(ref, 9);
                server.disconnectEventSignal(ref);
            } catch (ObjectServerFailedException e) {
                throw new IllegalStateException(e);
            }
        };
        injectWrite(0x0E01, "0B");
        // The delivery that had begun runs to its end; later ones do not come.
        assertEquals("[write 7 [1], write 7 [2]]", recorder.take(2, 3).toString());
        recorder.onWrite = null;
        injectWrite(0x0E03, "0C");
        awaitValue(3, bytes(0x0C));
        server.connectEventSignal(ref);
        injectWrite(0x0E03, "0D");
        Call last = recorder.next(3);
        assertArrayEquals(bytes(0x0D), last.values.get(0));
    }

    @Test
    void destroyInstanceFromInsideCallbacksOfBothThreads() throws Exception {
        // From the radio's thread, inside onGroupValueWriteInd.
        twoListenersAndOne();
        server.connectEventSignal(ref);
        AtomicReference<Throwable> failure = new AtomicReference<>();
        recorder.onWrite = () -> destroyFromCallback(server, failure);
        injectWrite(0x0E01, "0E");
        assertEquals("[write 7 [1]]", List.of(recorder.next(3)).toString());
        assertEquals(null, failure.get());
        assertEquals(0, server.getHandle());
        // Object 2 took the value in the same telegram, but its write must not follow.
        awaitSentinel();
        assertEquals(List.of(), recorder.drain());

        // From a Java thread, inside the event of its own addComObject.
        ObjectServerProxy second = newServer();
        Recorder secondCalls = new Recorder();
        second.addListener(secondCalls);
        second.connectEventSignal(second.getHandle());
        second.enableAllObjectServerEvents(second.getHandle(), true);
        secondCalls.onAnyEvent = () -> destroyFromCallback(second, failure);
        second.addComObject(second.getHandle(), object(1, 7));
        assertEquals("[event 1 [1]]", secondCalls.drain().toString());
        assertEquals(null, failure.get());
        assertEquals(0, second.getHandle());

        // The port still serves the proxies that are left.
        server = newServer();
        ref = server.getHandle();
        server.addComObject(ref, object(1, 7));
        assertEquals(1, server.getData(ref, 1).getNumber());
    }

    @Test
    void thePortIsNeitherSilencedNorTornDownFromInsideAnObjectServerDelivery() throws Exception {
        // A delivery runs under the object server's store lock, which the signal thread
        // needs for the next telegram; switching the port's signals off or destroying the
        // port waits for the signal thread, so both are refused from inside a delivery.
        String destroyRefused = "void " + SerialPortFixture.EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong): "
                + "Der FT12SerialPortJniAdapter kann nicht aus einem Callback-Thread heraus zerstört werden.";
        String signalsRefused = SerialPortFixture.adapterMessage(
                "void " + SerialPortFixture.ADAPTER + "enableSignals(JNIEnv*, _jobject*, jboolean)",
                "Illegal state: Die Signale können nicht aus diesem Callback-Thread heraus abgeschaltet werden.", "0");
        long p = port.getHandle();
        List<String> outcomes = new java.util.concurrent.CopyOnWriteArrayList<>();
        Runnable destroyPort = () -> outcomes.add(outcome(() -> port.destroyInstance(p)));
        twoListenersAndOne();
        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);

        // On the Java thread, inside the event of its own call.
        recorder.onAnyEvent = () -> {
            destroyPort.run();
            outcomes.add(outcome(() -> port.enableSignals(p, false)));
        };
        server.addComObject(ref, object(4, 7));
        assertEquals("[event 1 [4]]", recorder.drain().toString());
        assertEquals(List.of(destroyRefused, signalsRefused), outcomes);
        recorder.onAnyEvent = null;

        // On the signal thread, inside a group-value write (switching the signals off is
        // allowed there: the port does not wait for the thread it runs on).
        outcomes.clear();
        recorder.onWrite = destroyPort;
        injectWrite(0x0E03, "10");
        assertEquals("[event 5 [3], write 7 [3]]", recorder.take(2, 10).toString());
        assertEquals(List.of(destroyRefused), outcomes);
        assertEquals(p, port.getHandle());
        assertTrue(port.isOpen(p));
    }

    /** "done", or the message of the failure the call raised. */
    private static String outcome(org.junit.jupiter.api.function.Executable call) {
        try {
            call.execute();
            return "done";
        } catch (Throwable t) {
            return t.getMessage();
        }
    }

    /** A group object class whose construction runs a hook: it runs inside the native code. */
    static class HookedComObject extends ComObject {
        static volatile Runnable hook;

        public HookedComObject() {
            Runnable h = hook;
            hook = null;
            if (h != null) h.run();
        }

        /** A group object of the template's class that takes part in all traffic. */
        static HookedComObject busObject(int number, int objectSize) {
            HookedComObject o = new HookedComObject();
            o.setId("co" + number);
            o.setName("object " + number);
            o.setNumber(number);
            o.setObjectSize(objectSize);
            o.setReadFlag(true);
            o.setWriteFlag(true);
            o.setCommunicationFlag(true);
            o.setTransmitFlag(true);
            o.setUpdateFlag(true);
            o.setPriority(3);
            return o;
        }
    }

    @Test
    void destroyInstanceWhileAnEventListIsBuiltStopsItsDelivery() throws Exception {
        // The objects of an event are built as Java objects one by one; a tear-down begun
        // meanwhile on the same thread (here from the first object's constructor) must stop
        // the event before it reaches Java.
        ObjectServerProxy hooked = new ObjectServerProxy();
        hooked.createInstance(port.getHandle(), ":memory:", new HookedComObject());
        Recorder hookedCalls = new Recorder();
        hooked.addListener(hookedCalls);
        long h = hooked.getHandle();
        // Objects from Java must be of the template's class.
        hooked.addComObject(h, HookedComObject.busObject(1, 7));
        hooked.addComObject(h, HookedComObject.busObject(2, 7));
        hooked.addGroupAddress(h, "shared", 0x0E01, "shared");
        hooked.setAssociations(h, 1, "shared", new ArrayList<>());
        hooked.setAssociations(h, 2, "shared", new ArrayList<>());
        hooked.connectEventSignal(h);
        hooked.enableAllObjectServerEvents(h, true);
        AtomicReference<Throwable> failure = new AtomicReference<>();
        AtomicBoolean ran = new AtomicBoolean();
        HookedComObject.hook = () -> {
            ran.set(true);
            destroyFromCallback(hooked, failure);
        };
        injectWrite(0x0E01, "0F");
        awaitSentinel();
        assertEquals(true, ran.get(), "the event list was built");
        assertEquals(null, failure.get());
        assertEquals(0, hooked.getHandle());
        assertEquals(List.of(), hookedCalls.drain());
    }

    /**
     * Waits for a write through a proxy of its own on the same port: the radio's thread
     * has handled every telegram injected before it.
     */
    private void awaitSentinel() throws Exception {
        ObjectServerProxy probe = newServer();
        try {
            Recorder probeCalls = new Recorder();
            probe.addListener(probeCalls);
            long p = probe.getHandle();
            probe.addComObject(p, busObject(1, 7));
            probe.addGroupAddress(p, "sentinel", 0x0E0F, "sentinel");
            probe.setAssociations(p, 1, "sentinel", new ArrayList<>());
            probe.connectEventSignal(p);
            injectWrite(0x0E0F, "01");
            assertEquals("write 7 [1]", probeCalls.next(10).toString());
        } finally {
            probe.destroyInstance(probe.getHandle());
        }
    }

    private static void destroyFromCallback(ObjectServerProxy p, AtomicReference<Throwable> failure) {
        try {
            if (p.getHandle() != 0) p.destroyInstance(p.getHandle());
        } catch (Throwable t) {
            failure.set(t);
        }
    }

    @Test
    void destroyInstanceWhileTelegramsArriveEndsEveryCallback() throws Exception {
        twoListenersAndOne();
        server.connectEventSignal(ref);
        server.enableAllObjectServerEvents(ref, true);
        AtomicBoolean destroyed = new AtomicBoolean();
        AtomicBoolean lateCallback = new AtomicBoolean();
        Runnable check = () -> {
            if (destroyed.get()) lateCallback.set(true);
        };
        recorder.onWrite = check;
        recorder.onAnyEvent = check;
        for (int i = 0; i < 20; i++) {
            sim.injectFields("src", "0x1105", "dst", 0x0E01, "group", true, "apci", 0x080, "data",
                    String.format("%02X", i), "count", 5);
        }
        recorder.next(5); // deliveries are under way
        server.destroyInstance(ref);
        destroyed.set(true);
        assertEquals(0, server.getHandle());
        sim.flush(10);
        // A last frame through another proxy on the same port shows that the line was read
        // past every frame injected before.
        ObjectServerProxy probe = newServer();
        Recorder probeCalls = new Recorder();
        probe.addListener(probeCalls);
        probe.addComObject(probe.getHandle(), busObject(1, 7));
        probe.addGroupAddress(probe.getHandle(), "p", 0x0E07, "probe");
        probe.setAssociations(probe.getHandle(), 1, "p", new ArrayList<>());
        probe.connectEventSignal(probe.getHandle());
        injectWrite(0x0E07, "01");
        probeCalls.next(5);
        probe.destroyInstance(probe.getHandle());
        assertFalse(lateCallback.get(), "a callback reached Java after destroyInstance returned");
    }
}
