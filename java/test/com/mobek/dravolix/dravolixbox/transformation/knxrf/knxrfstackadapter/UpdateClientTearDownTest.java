package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.UpdateClientFailedException;
import java.nio.file.Path;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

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
    void aCancelThatTimesOutKeepsTheProcessAndALaterCloseSucceeds() throws Exception {
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        UpdateRunPauses.set(11_000, 10, 20, 20); // longer than the tear-down waits, outside the transfer
        client.startUpdate(ref, image(dir, pattern(200, 7)).toString());
        Thread.sleep(300);
        assertRaises(UpdateClientFailedException.class,
                "void " + EXPORT + "cancelUpdate(JNIEnv*, _jobject*, jlong): Timeout", () -> client.cancelUpdate(ref));
        assertTrue(client.isUpdateProcessActive(ref));
        UpdateRunPauses.shorten();
        client.closeUpdateProcess(ref); // the flag is set: the run stops at its first block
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
}
