package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.UpdateClientFailedException;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Whole update runs from Java against simulated update devices: what reaches Java, what the devices hold. */
class UpdateClientRunTest extends UpdateClientTestBase {
    @TempDir
    Path dir;

    private static String describe(List<Report> reports) {
        return reports.stream().map(Report::toString).collect(Collectors.joining(" "));
    }

    @Test
    void withStatusOnEachStepIsReportedThenTheEndThenTheCompletion() throws Exception {
        byte[] data = pattern(300, 1);
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, data).toString());
        assertEquals("(0, 1, []) (50, 1, []) (100, 1, []) (100, 2, []) completed",
                describe(recorder.untilCompletion(60)));
        assertEquals(asHeld(data), heldImage(0x1101));
        assertTrue(client.isUpdateProcessActive(ref), "the process stays until Java closes it");
        assertLogged("void UpdateClientJniAdapter::startUpdate(JNIEnv*, _jobject*, _jstring*) UpdateProcess  was "
                + "started. UpdateImage = " + dir.resolve("image-300.s19"));
        client.closeUpdateProcess(ref);
    }

    @Test
    void withStatusOffOnlyTheCompletionArrivesAndASecondRunGoesOverTheSameDevices() throws Exception {
        byte[] data = pattern(200, 2);
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        Path file = image(dir, data);
        client.startUpdate(ref, file.toString());
        assertEquals("completed", describe(recorder.untilCompletion(60)));
        // Right after the completion: the run is about to return, the call waits for it.
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, file.toString());
        assertEquals("(0, 1, []) (100, 1, []) (100, 2, []) completed", describe(recorder.untilCompletion(60)));
        assertLogged(" UpdateStatus ( updateProgress = 100 % , updateStatus = 2 )");
        assertEquals(asHeld(data), heldImage(0x1101));

        sim.call("{\"cmd\":\"update_device\",\"ia\":\"0x1101\",\"sn\":\"00 FA 00 00 00 01\"}"); // fresh device
        client.startUpdate(ref, file.toString());
        assertEquals("(0, 1, []) (100, 1, []) (100, 2, []) completed", describe(recorder.untilCompletion(60)));
        assertEquals(asHeld(data), heldImage(0x1101));
        client.closeUpdateProcess(ref);
    }

    @Test
    void failedDevicesArriveSortedBySerialWithTheirCodesAndAThrowingHandlerStopsNothing() throws Exception {
        byte[] data = pattern(300, 3);
        client.createUpdateProcess(ref);
        long high = 0x80FA_0000_0002L; // first octet 0x80: still a positive Long
        addDevice(0x1102, high);
        addDevice(0x1101, 0x00FA_0000_0001L);
        addDevice(0x1103, 0x00FA_0000_0003L);
        fault(0x1102, "\"refuse\":{\"0x1D\":\"silent\"},\"never_return\":true");
        fault(0x1101, "\"refuse\":{\"0x1D\":\"silent\"}");
        recorder.inStatus = () -> {
            throw new IllegalStateException("handler fails");
        };
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, data).toString());
        List<Report> reports = recorder.untilCompletion(120);
        Report last = reports.get(reports.size() - 2);
        assertEquals(100, last.progress);
        assertEquals(2, last.status);
        assertEquals(2, last.failed.size(), describe(reports));
        assertEquals(0x00FA_0000_0001L, last.failed.get(0).getSerialNumber());
        assertEquals(DeviceWithUpdateError.DEVICE_OVER_REPEATER, last.failed.get(0).getErrorCode());
        assertEquals(high, last.failed.get(1).getSerialNumber());
        assertEquals(DeviceWithUpdateError.DEVICE_ERROR, last.failed.get(1).getErrorCode());
        assertEquals(asHeld(data), heldImage(0x1103), "the device without faults is updated");
        assertLogged("void UpdateClientJniAdapter::onUpdateStatus(int, EUpdateStatus, std::map<zadode::knx::SixByteArray, "
                + "EUpdateErrorCodes, std::less<zadode::knx::SixByteArray>, std::allocator<std::pair<const "
                + "zadode::knx::SixByteArray, EUpdateErrorCodes> > >): Eine JNI-Exception wurde beim Aufruf der "
                + "Funktion CallVoidMethod geworfen.");
        client.closeUpdateProcess(ref);
    }

    @Test
    void eightFailedDevicesInOneReport() throws Exception {
        client.createUpdateProcess(ref);
        for (int i = 0; i < 8; i++) {
            addDevice(0x1101 + i, 0x00FA_0000_0010L + i);
            fault(0x1101 + i, "\"refuse\":{\"0x1D\":\"silent\"},\"never_return\":true");
        }
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, pattern(130, 4)).toString());
        List<Report> reports = recorder.untilCompletion(180);
        Report last = reports.get(reports.size() - 2);
        assertEquals(8, last.failed.size(), describe(reports));
        for (int i = 0; i < 8; i++) {
            assertEquals(0x00FA_0000_0010L + i, last.failed.get(i).getSerialNumber());
            assertEquals(DeviceWithUpdateError.DEVICE_ERROR, last.failed.get(i).getErrorCode());
        }
        client.closeUpdateProcess(ref);
    }

    @Test
    void twoProcessesCreatedBackToBackEachReportTheirDevicesInDirectReach() throws Exception {
        UpdateClientProxy second = new UpdateClientProxy();
        Recorder secondRecorder = new Recorder();
        second.addListener(secondRecorder);
        second.createInstance(port.getHandle(), new DeviceWithUpdateError(0L, 0));
        long secondRef = second.getHandle();
        try {
            client.createUpdateProcess(ref);
            second.createUpdateProcess(secondRef);
            addDevice(0x1101, 0x00FA_0000_0001L);
            sim.cmd("update_device", "ia", "0x1102", "sn", serialHex(0x00FA_0000_0002L));
            second.addDevice(secondRef, 0x00FA_0000_0002L, 0x1102);
            byte[] first = pattern(300, 14);
            byte[] other = pattern(400, 15);
            client.enableUpdateStatus(ref);
            second.enableUpdateStatus(secondRef);
            client.startUpdate(ref, image(dir, first).toString());
            second.startUpdate(secondRef, image(dir, other).toString());
            for (Recorder r : List.of(recorder, secondRecorder)) {
                List<Report> reports = r.untilCompletion(120);
                Report last = reports.get(reports.size() - 2);
                assertEquals(2, last.status, describe(reports));
                assertEquals(List.of(), last.failed, "both devices are in direct reach: " + describe(reports));
            }
            assertEquals(asHeld(first), heldImage(0x1101));
            assertEquals(asHeld(other), heldImage(0x1102));
            client.closeUpdateProcess(ref);
            second.closeUpdateProcess(secondRef);
        } finally {
            second.destroyInstance(secondRef);
        }
    }

    @Test
    @SuppressWarnings("unchecked")
    void aProcessCreatedRightAfterACancelledOneLeavesThatOnesDeviceAlone() throws Exception {
        // Both processes within one second of the clock, as "start, cancel, close, create again" makes them.
        long second = System.currentTimeMillis() / 1000;
        while (System.currentTimeMillis() / 1000 == second) Thread.sleep(5);
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        UpdateRunPauses.set(1500, 10, 20, 20); // the run would stay a while in its first pause
        client.startUpdate(ref, image(dir, pattern(300, 16)).toString());
        for (int i = 0; sim.cmd("device_state", "ia", "0x1101").get("update_id") == null; i++) {
            assertTrue(i < 2000, "the device never got its update ID");
            Thread.sleep(2);
        }
        client.cancelUpdate(ref); // ends the process as well
        int takenBefore = ((List<Object>) sim.cmd("device_state", "ia", "0x1101").get("taken")).size();

        UpdateRunPauses.shorten();
        recorder.reports.clear();
        client.createUpdateProcess(ref);
        addDevice(0x1102, 0x00FA_0000_0002L);
        byte[] data = pattern(400, 17);
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, data).toString());
        List<Report> reports = recorder.untilCompletion(120);
        Report last = reports.get(reports.size() - 2);
        assertEquals(2, last.status, describe(reports));
        assertEquals(List.of(), last.failed, describe(reports));
        assertEquals(asHeld(data), heldImage(0x1102));
        assertEquals(takenBefore, ((List<Object>) sim.cmd("device_state", "ia", "0x1101").get("taken")).size(),
                "the first process's device took requests of the second");
        assertEquals("", heldImage(0x1101));
        client.closeUpdateProcess(ref);
    }

    @Test
    void startAndAddDeviceDuringARunAreRefusedAndChangeNothing() throws Exception {
        byte[] data = pattern(300, 5);
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        Path file = image(dir, data);
        UpdateRunPauses.set(1500, 10, 20, 20); // the run stays a while in its first pause
        client.startUpdate(ref, file.toString());
        String running = "Der Update-Prozess läuft noch.";
        assertRaises(UpdateClientFailedException.class, own("startUpdate(JNIEnv*, _jobject*, _jstring*)", running),
                () -> client.startUpdate(ref, file.toString()));
        assertRaises(UpdateClientFailedException.class, own("addDevice(JNIEnv*, _jobject*, jlong, jlong)", running),
                () -> client.addDevice(ref, 0x00FA_0000_0002L, 0x1102));
        assertEquals("completed", describe(recorder.untilCompletion(60)));
        assertEquals(asHeld(data), heldImage(0x1101));
        client.closeUpdateProcess(ref);
    }

    @Test
    void anImageThatOpensButCannotBeReadFailsEveryDeviceAndEnds() throws Exception {
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        client.enableUpdateStatus(ref);
        // A regular file whose every read fails (EIO at offset 0).
        client.startUpdate(ref, "/proc/self/mem");
        List<Report> reports = recorder.untilCompletion(60);
        Report last = reports.get(reports.size() - 2);
        assertEquals(2, last.status);
        assertEquals(1, last.failed.size(), describe(reports));
        assertEquals(DeviceWithUpdateError.DEVICE_ERROR, last.failed.get(0).getErrorCode());
        client.closeUpdateProcess(ref);
    }

    /** A template whose class lacks the (Long, int) constructor: no failed device can be built. */
    static final class WithoutConstructor extends DeviceWithUpdateError {
        WithoutConstructor() {
            super(0L, 0);
        }
    }

    @Test
    void withoutTheDeviceConstructorReportsWithDevicesAreDroppedAndTheOthersArrive() throws Exception {
        client.destroyInstance(ref);
        client = new UpdateClientProxy();
        client.addListener(recorder);
        client.createInstance(port.getHandle(), new WithoutConstructor());
        ref = client.getHandle();
        client.createUpdateProcess(ref);
        addDevice(0x1101, 0x00FA_0000_0001L);
        addDevice(0x1102, 0x00FA_0000_0002L);
        fault(0x1102, "\"never_return\":true"); // fails after the transfer: the last report names it
        client.enableUpdateStatus(ref);
        client.startUpdate(ref, image(dir, pattern(300, 12)).toString());
        assertEquals("(0, 1, []) (50, 1, []) (100, 1, []) completed", describe(recorder.untilCompletion(120)));
        assertEquals(asHeld(pattern(300, 12)), heldImage(0x1101));
        assertLogged("_jobject* UpdateClientJniAdapter::createInstance_DeviceWithUpdateError(JNIEnv*, jlong, jint): "
                + "Null pointer: Keine gültige (Java) DeviceWithUpdateError-Instanz vorhanden.");
        client.closeUpdateProcess(ref);
    }
}
