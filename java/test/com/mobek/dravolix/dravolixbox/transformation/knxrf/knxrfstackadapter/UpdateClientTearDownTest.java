package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.UpdateClientFailedException;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Cancel, close and destroy: from Java threads during a run, and from inside the callbacks. */
class UpdateClientTearDownTest extends UpdateClientTestBase {
    @TempDir
    Path dir;

    /** Waits for the first status report whose progress is at least the given one. */
    private void awaitProgress(int atLeast) throws Exception {
        for (;;) {
            Report r = recorder.reports.poll(60, TimeUnit.SECONDS);
            if (r == null || r.isCompletion()) throw new AssertionError("no progress " + atLeast + ": " + r);
            if (r.progress >= atLeast) return;
        }
    }

    @Test
    void cancelDuringTheBlocksEndsTheRunWithoutCompletionAndFreesTheProcess() throws Exception {
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, pattern(64 * 1024, 6)).toString());
        awaitProgress(2);
        client.cancelUpdate(ref);
        assertFalse(client.isUpdateProcessActive(ref));
        Report r;
        while ((r = recorder.reports.poll(500, TimeUnit.MILLISECONDS)) != null) {
            assertFalse(r.isCompletion(), "no completion after a cancel");
        }
    }

    @Test
    void aCloseWhileTheRunWaitsForADeviceThatDoesNotAnswerSucceedsAndSwitchesNoFurtherDevice() throws Exception {
        UpdateRunPauses.real();
        try {
            client.createUpdateProcess(ref);
            client.addDevice(ref, 0x00FA_0000_0001L, 0x1101); // nothing answers for it
            addDevice(0x1102, 0x00FA_0000_0002L);
            long start = sim.mark();
            client.startUpdate(ref, image(dir, pattern(200, 7)).toString());
            // The run waits for the first device to take its Update ID.
            for (int i = 0; i < 500 && !sentSince(start).contains(new Sent(0x1101, 0x3D7)); i++) Thread.sleep(20);
            assertTrue(sentSince(start).contains(new Sent(0x1101, 0x3D7)));
            long closing = sim.mark();
            client.closeUpdateProcess(ref); // the first close succeeds
            assertFalse(client.isUpdateProcessActive(ref));
            List<Sent> after = sentSince(closing);
            assertTrue(after.size() <= 1, "at most the try under way: " + after);
            for (Sent t : after) assertEquals(new Sent(0x1101, 0x3D7), t);
            assertEquals("standard", sim.cmd("device_state", "ia", "0x1102").get("stack"));
            assertNull(recorder.reports.poll(300, TimeUnit.MILLISECONDS), "a closed run reports nothing");
        } finally {
            UpdateRunPauses.shorten();
        }
    }

    @Test
    void aCancelThatTimesOutWhileACallbackBlocksKeepsTheProcessAndALaterCloseSucceeds() throws Exception {
        CountDownLatch inside = new CountDownLatch(1);
        CountDownLatch release = new CountDownLatch(1);
        recorder.inStatus = () -> {
            inside.countDown();
            try {
                release.await(60, TimeUnit.SECONDS); // longer than the tear-down waits
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        };
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, pattern(300, 7)).toString());
        assertTrue(inside.await(60, TimeUnit.SECONDS));
        assertRaises(UpdateClientFailedException.class,
                "void " + EXPORT + "cancelUpdate(JNIEnv*, _jobject*, jlong): Timeout", () -> client.cancelUpdate(ref));
        assertTrue(client.isUpdateProcessActive(ref));
        recorder.inStatus = null;
        release.countDown();
        client.closeUpdateProcess(ref); // the flag is set: the run stops at its next block
        assertFalse(client.isUpdateProcessActive(ref));
    }

    @Test
    void aCloseFromInsideTheCompletionEndsTheProcessOnceTheRunHasReturned() throws Exception {
        BlockingQueue<Throwable> failures = new LinkedBlockingQueue<>();
        recorder.inCompletion = () -> {
            try {
                client.closeUpdateProcess(ref);
                assertTrue(client.isUpdateProcessActive(ref), "still active while the run is on this thread");
            } catch (Throwable t) {
                failures.add(t);
            }
        };
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        client.startUpdate(ref, image(dir, pattern(200, 8)).toString());
        recorder.untilCompletion(60);
        awaitNoProcess();
        assertNull(failures.poll());
        recorder.inCompletion = null;
        client.createUpdateProcess(ref); // a new process on the same adapter
        client.closeUpdateProcess(ref);
    }

    @Test
    void aCancelFromInsideAStatusReportStopsTheRunWithoutCompletion() throws Exception {
        BlockingQueue<Throwable> failures = new LinkedBlockingQueue<>();
        recorder.inStatus = () -> {
            try {
                client.cancelUpdate(ref);
                recorder.inStatus = null;
            } catch (Throwable t) {
                failures.add(t);
            }
        };
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, pattern(4096, 9)).toString());
        awaitNoProcess();
        assertNull(failures.poll());
        Report r;
        while ((r = recorder.reports.poll(300, TimeUnit.MILLISECONDS)) != null) {
            assertFalse(r.isCompletion(), "no completion after a cancel: " + r);
            assertEquals(0, r.progress, "status is off once the cancel was asked for");
        }
    }

    @Test
    void destroyInstanceFromInsideACallbackIsRefusedAndFreesNothing() throws Exception {
        BlockingQueue<String> outcome = new LinkedBlockingQueue<>();
        recorder.inCompletion = () -> {
            try {
                client.destroyInstance(ref);
                outcome.add("destroyed");
            } catch (UpdateClientFailedException e) {
                outcome.add(e.getMessage());
            }
        };
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        client.startUpdate(ref, image(dir, pattern(200, 10)).toString());
        recorder.untilCompletion(60);
        assertEquals("void " + EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong): "
                + "Der UpdateClientJniAdapter kann nicht aus einem Callback-Thread heraus zerstört werden.", outcome.poll(10, TimeUnit.SECONDS));
        assertEquals(ref, client.getHandle());
        assertTrue(client.isUpdateProcessActive(ref));
    }

    @Test
    void destroyInstanceDuringARunWaitsForItAndNoCallbackFollows() throws Exception {
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, pattern(32 * 1024, 11)).toString());
        awaitProgress(1);
        client.destroyInstance(ref);
        assertEquals(0, client.getHandle());
        recorder.reports.clear();
        Thread.sleep(500);
        assertTrue(recorder.reports.isEmpty(), "a callback after destroyInstance: " + recorder.reports);
    }

    /**
     * The port's transmit thread holds the run's first request behind its pause: a little longer
     * than the test looks (2 s: a request left queued would go out) or far longer than any bound
     * here (60 s: a tear-down that waits for it gives up with "Timeout"). The tear-down takes the
     * request back; nothing of the run is sent.
     */
    @ParameterizedTest(name = "{0}, pause {1}")
    @CsvSource({"closeUpdateProcess, 2000", "closeUpdateProcess, 60000", "destroyInstance, 2000",
            "destroyInstance, 60000"})
    void aTearDownDuringTheTransmitPauseTakesBackTheQueuedRequest(String tearDown, long pause) throws Exception {
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        long mark = sim.mark();
        port.startTxThread(port.getHandle(), pause); // a new thread begins with its pause
        try {
            client.startUpdate(ref, image(dir, pattern(300, 12)).toString());
            Thread.sleep(300); // the run's first request waits in the queue
            if (tearDown.equals("destroyInstance")) {
                client.destroyInstance(ref);
                assertEquals(0, client.getHandle());
            } else {
                client.closeUpdateProcess(ref);
                assertFalse(client.isUpdateProcessActive(ref));
            }
            Thread.sleep(2500); // past the short pause
            assertEquals(List.of(), sentSince(mark), "the queued request was taken back");
            assertEquals("standard", sim.cmd("device_state", "ia", "0x1101").get("stack"));
        } finally {
            port.stopTxThread(port.getHandle());
        }
    }
}
