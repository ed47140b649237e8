package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertBadHandlesRefused;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.UpdateClientFailedException;
import com.mobek.dravolix.dravolixbox.transformation.UpdateProcessActiveException;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.Native;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

/** Handle checks, creation, destruction and the process operations that need no update device. */
class UpdateClientFrameTest extends UpdateClientTestBase {
    private static final String CREATE = "void " + EXPORT + "createInstance(JNIEnv*, _jobject*, jlong, _jobject*)";

    /** Every native method but createInstance, called on the handle h. */
    private static List<Native> natives(UpdateClientProxy p, long h) {
        return Arrays.asList(
                new Native("jint " + EXPORT + "getMaxDevices(JNIEnv*, _jobject*, jlong)", () -> p.getMaxDevices(h)),
                new Native("void " + EXPORT + "destroyInstance(JNIEnv*, _jobject*, jlong)", () -> p.destroyInstance(h)),
                new Native("jboolean " + EXPORT + "isUpdateProcessActive(JNIEnv*, _jobject*, jlong)",
                        () -> p.isUpdateProcessActive(h)),
                new Native("void " + EXPORT + "createUpdateProcess(JNIEnv*, _jobject*, jlong)",
                        () -> p.createUpdateProcess(h)),
                new Native("void " + EXPORT + "addDevice(JNIEnv*, _jobject*, jlong, jlong, jlong)",
                        () -> p.addDevice(h, 1, 2)),
                new Native("void " + EXPORT + "enableUpdateStatus(JNIEnv*, _jobject*, jlong)",
                        () -> p.enableUpdateStatus(h)),
                new Native("void " + EXPORT + "startUpdate(JNIEnv*, _jobject*, jlong, _jstring*)",
                        () -> p.startUpdate(h, "image.s19")),
                new Native("void " + EXPORT + "cancelUpdate(JNIEnv*, _jobject*, jlong)", () -> p.cancelUpdate(h)),
                new Native("void " + EXPORT + "closeUpdateProcess(JNIEnv*, _jobject*, jlong)",
                        () -> p.closeUpdateProcess(h)));
    }

    @Test
    void everyMethodRefusesHandleZeroAndAHandleWithoutLowWord() {
        UpdateClientProxy p = new UpdateClientProxy();
        assertBadHandlesRefused(h -> natives(p, h), UpdateClientFailedException.class,
                "Übergebene Referenz auf den UpdateClientJniAdapter ist ungültig (ref = 0).",
                "Keine gültige UpdateClientJniAdapter-Instanz vorhanden.");
    }

    @Test
    void createInstanceRefusesABadSerialPortHandleAndANullTemplate() throws Exception {
        UpdateClientProxy p = new UpdateClientProxy();
        assertRaises(InstantiationException.class,
                CREATE + ": Null pointer: Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0).",
                () -> p.createInstance(0, new DeviceWithUpdateError(0L, 0)));
        assertRaises(InstantiationException.class,
                CREATE + ": Null pointer: Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.",
                () -> p.createInstance(1L << 32, new DeviceWithUpdateError(0L, 0)));
        assertRaises(InstantiationException.class,
                CREATE + ": Null pointer: Keine gültige UpdateClientJniAdapter-Instanz vorhanden.",
                () -> p.createInstance(port.getHandle(), null));
        assertEquals(0, p.getHandle());
        assertLogged("bool UpdateClientJniAdapter::createHelperInstances(JNIEnv*, _jobject*, _jobject*): "
                + "Null pointer: Keine gültige (Java) DeviceWithUpdateError-Instanz vorhanden.");
    }

    @Test
    void aSecondCreateInstanceOverwritesTheHandleWithAWarning() throws Exception {
        long first = ref;
        client.createInstance(port.getHandle(), new DeviceWithUpdateError(0L, 0));
        assertTrue(client.getHandle() != 0 && client.getHandle() != first);
        assertLogged(CREATE + ": Die vorhandene Referenz auf den UpdateClientJniAdapter wird überschrieben.");
        client.destroyInstance(first);
    }

    @Test
    void destroyInstanceClearsTheHandleAndAFreedHandleOfZeroIsRefused() throws Exception {
        client.destroyInstance(ref);
        assertEquals(0, client.getHandle());
        assertRaises(UpdateClientFailedException.class, "void " + EXPORT
                + "destroyInstance(JNIEnv*, _jobject*, jlong): Übergebene Referenz auf den UpdateClientJniAdapter ist ungültig (ref = 0).",
                () -> client.destroyInstance(client.getHandle()));
    }

    @Test
    void withoutAProcessEveryProcessOperationIsRefusedWithItsOwnText() throws Exception {
        assertEquals(8, client.getMaxDevices(ref));
        assertFalse(client.isUpdateProcessActive(ref));
        assertRaises(UpdateClientFailedException.class, own("addDevice(JNIEnv*, _jobject*, jlong, jlong)", NO_PROCESS),
                () -> client.addDevice(ref, 1, 2));
        assertRaises(UpdateClientFailedException.class, own("enableUpdateStatus(JNIEnv*, _jobject*)", NO_PROCESS),
                () -> client.enableUpdateStatus(ref));
        assertRaises(UpdateClientFailedException.class, own("startUpdate(JNIEnv*, _jobject*, _jstring*)", NO_PROCESS),
                () -> client.startUpdate(ref, "image.s19"));
        assertRaises(UpdateClientFailedException.class, own("cancelUpdate(JNIEnv*, _jobject*)", NO_PROCESS),
                () -> client.cancelUpdate(ref));
        assertRaises(UpdateClientFailedException.class, own("closeUpdateProcess(JNIEnv*, _jobject*)", NO_PROCESS),
                () -> client.closeUpdateProcess(ref));
    }

    @Test
    void aProcessIsActiveFromCreationUntilItIsClosedAndASecondOneIsRefused() throws Exception {
        client.createUpdateProcess(ref);
        assertTrue(client.isUpdateProcessActive(ref));
        assertLogged("void UpdateClientJniAdapter::createUpdateProcess(JNIEnv*, _jobject*) UpdateProcess created with "
                + "DomainAddress = 0x00 00 DE AD 00 01");
        assertRaises(UpdateProcessActiveException.class,
                own("createUpdateProcess(JNIEnv*, _jobject*)", "Es gibt bereits einen aktiven Update-Prozess."),
                () -> client.createUpdateProcess(ref));
        assertEquals(8, client.getMaxDevices(ref));
        client.closeUpdateProcess(ref);
        assertFalse(client.isUpdateProcessActive(ref));
        client.createUpdateProcess(ref);
        client.cancelUpdate(ref);
        assertFalse(client.isUpdateProcessActive(ref));
    }

    @Test
    void atMostEightDevicesAreTakenAndWideValuesUseTheirLowBits() throws Exception {
        client.createUpdateProcess(ref);
        client.addDevice(ref, 0x7FFF_00FA_0102_0304L, 0x1_1105L); // low 48 and low 16 bits
        client.addDevice(ref, -1L, -1L);
        for (int i = 2; i < 8; i++) client.addDevice(ref, 0x00FA_0000_0000L + i, 0x1100 + i);
        assertRaises(UpdateClientFailedException.class,
                own("addDevice(JNIEnv*, _jobject*, jlong, jlong)", "Es können höchstens 8 Geräte aktualisiert werden."),
                () -> client.addDevice(ref, 0x00FA_0000_0009L, 0x1109));
        client.closeUpdateProcess(ref);
    }

    @Test
    void startUpdateWithoutAReadableImageIsRefusedAndStartsNothing(@org.junit.jupiter.api.io.TempDir Path dir)
            throws Exception {
        client.createUpdateProcess(ref);
        client.enableUpdateStatus(ref);
        String missing = own("startUpdate(JNIEnv*, _jobject*, _jstring*)", "Das Update-Image wurde nicht gefunden.");
        assertRaises(UpdateClientFailedException.class, missing,
                () -> client.startUpdate(ref, dir.resolve("missing.s19").toString()));
        assertRaises(UpdateClientFailedException.class, missing, () -> client.startUpdate(ref, null));
        assertTrue(client.isUpdateProcessActive(ref));
        assertTrue(recorder.reports.isEmpty());
        client.closeUpdateProcess(ref);
    }
    @Test
    void startUpdateRefusesAPathThatIsNoRegularFileWithoutWaitingOnIt(@org.junit.jupiter.api.io.TempDir Path dir)
            throws Exception {
        Path fifo = dir.resolve("image.s19");
        assertEquals(0, new ProcessBuilder("mkfifo", fifo.toString()).inheritIO().start().waitFor());
        client.createUpdateProcess(ref);
        String missing = own("startUpdate(JNIEnv*, _jobject*, _jstring*)", "Das Update-Image wurde nicht gefunden.");
        try (FifoWriter writer = new FifoWriter(fifo)) {
            try {
                for (String path : List.of(fifo.toString(), dir.toString(), "/dev/null")) {
                    assertRaises(UpdateClientFailedException.class, missing, () -> client.startUpdate(ref, path));
                }
                assertTrue(client.isUpdateProcessActive(ref));
                assertTrue(recorder.reports.isEmpty());
            } finally {
                // Closed while the writer still serves: a run started on the FIFO ends at its end of file.
                client.closeUpdateProcess(ref);
            }
        }
    }

    /**
     * Opens a FIFO for writing again and again, so that an open for reading that waits for a
     * writer returns (and reads the end of the file) instead of hanging the test.
     */
    private static final class FifoWriter implements AutoCloseable {
        private final Path fifo;
        private final Thread thread;
        private volatile boolean stop;

        FifoWriter(Path fifo) {
            this.fifo = fifo;
            thread = new Thread(this::serve, "fifo-writer");
            thread.setDaemon(true);
            thread.start();
        }

        private void serve() {
            while (!stop) {
                try (FileOutputStream out = new FileOutputStream(fifo.toFile())) {
                    // nothing written: the reader sees the end of the file
                } catch (IOException e) {
                    return;
                }
            }
        }

        @Override
        public void close() throws Exception {
            stop = true;
            // An open for reading and writing never waits on a FIFO and frees a writer waiting in its open.
            while (thread.isAlive()) {
                try (RandomAccessFile release = new RandomAccessFile(fifo.toFile(), "rw")) {
                    // opened and closed
                }
                thread.join(50);
            }
        }
    }
}
