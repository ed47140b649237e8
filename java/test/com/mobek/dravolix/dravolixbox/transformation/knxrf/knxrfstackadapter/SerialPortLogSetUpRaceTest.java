package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.isManagement;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.logFile;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;

/**
 * Logging set-ups on several Java threads at once while other threads log: the
 * tear-downs on the other Java threads, the kit's threads of an opened port
 * that receives a stream of frames, the monitor threads starting and stopping.
 * Every set-up writes through the process's one log channel; none replaces or
 * frees it under a thread that is logging.
 */
class SerialPortLogSetUpRaceTest {
    private static final int THREADS = 4;
    private static final int ROUNDS = 40;
    private static final String LINE = "[FCEWNIDT] \\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3} \\[[^\\]]*\\] .*";

    private static List<String> rootLines() throws Exception {
        List<String> root = new ArrayList<>();
        for (String l : Files.readAllLines(logFile(), StandardCharsets.ISO_8859_1)) {
            if (l.contains(" [] ")) root.add(l);
        }
        return root;
    }

    private static void waitUntilMoreThan(AtomicInteger count, int n) throws InterruptedException {
        long deadline = System.nanoTime() + 20_000_000_000L;
        while (count.get() <= n) {
            assertTrue(System.nanoTime() < deadline, "no more than " + n + " frames received");
            Thread.sleep(10);
        }
    }

    @Test
    void createAndDestroyOnFourThreadsWhileAPortReceives() throws Exception {
        SerialPortFixture.ensureLogDirectory();
        try (Stream<Path> s = Files.list(logFile().getParent())) {
            s.forEach(p -> p.toFile().delete());
        }
        try (SerialPortFixture f = SerialPortFixture.opened()) {
            AtomicInteger received = new AtomicInteger();
            f.proxy.addListener(new SerialPortProxy.Listener() {
                @Override
                public void onRxPacket(byte[] telegram, long timestampMicros) {
                    if (!isManagement(telegram)) received.incrementAndGet();
                }
            });
            f.proxy.connectPacketSignalRx(f.handle());
            f.sim.cmd("stream", "count", 100000, "rate", 500);
            waitUntilMoreThan(received, 10);

            List<Throwable> failures = new CopyOnWriteArrayList<>();
            CountDownLatch start = new CountDownLatch(1);
            List<Thread> threads = new ArrayList<>();
            for (int t = 0; t < THREADS; t++) {
                Thread thread = new Thread(() -> {
                    try {
                        start.await();
                        for (int round = 0; round < ROUNDS; round++) {
                            SerialPortProxy p = new SerialPortProxy();
                            p.createInstance(7);
                            p.destroyInstance(p.getHandle());
                        }
                    } catch (Throwable e) {
                        failures.add(e);
                    }
                }, "set-up " + t);
                threads.add(thread);
                thread.start();
            }
            start.countDown();
            for (Thread thread : threads) thread.join();
            assertEquals(List.of(), failures);

            // The port's threads still deliver.
            waitUntilMoreThan(received, received.get());
            f.sim.cmd("stream_stop");

            // One more set-up after the race: its two lines reach the file.
            SerialPortProxy last = new SerialPortProxy();
            last.createInstance(5);
            last.destroyInstance(last.getHandle());
            List<String> root = rootLines();
            assertTrue(root.get(root.size() - 2).endsWith("[] File Logger vostrel started."), root.toString());
            assertTrue(root.get(root.size() - 1).endsWith("[] Log-Level = PRIO_NOTICE"), root.toString());
            for (String l : Files.readAllLines(logFile(), StandardCharsets.ISO_8859_1)) {
                assertTrue(l.matches(LINE), l);
            }
        }
    }
}
