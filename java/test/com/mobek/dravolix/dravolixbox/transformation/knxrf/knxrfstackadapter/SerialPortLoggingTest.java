package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortFixture.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;

/**
 * The logging set-up of createInstance and the level switch. This class owns
 * its process's first set-up, so it runs as one test in a fixed order.
 */
class SerialPortLoggingTest {
    private static final String STAMP = "\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}";

    private static List<String> rootLines() throws Exception {
        Path file = logFile();
        if (!Files.exists(file)) return List.of();
        return Files.readAllLines(file, StandardCharsets.ISO_8859_1).stream()
                .filter(l -> l.contains(" [] "))
                .collect(Collectors.toList());
    }

    private static void assertLine(String line, char letter, String text) {
        assertTrue(line.matches(letter + " " + STAMP + " \\[\\] " + java.util.regex.Pattern.quote(text)), line);
    }

    @Test
    void setUpLevelsAndTheLevelSwitch() throws Exception {
        Path dir = Paths.get("log");
        if (Files.exists(dir)) {
            try (Stream<Path> s = Files.walk(dir)) {
                s.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }

        // Without the directory the first log line fails and nothing is made.
        SerialPortProxy proxy = new SerialPortProxy();
        assertEquals("void " + EXPORT + "createInstance(JNIEnv*, _jobject*, jint): File not found",
                messageOf(StackAdapterServiceFailedException.class, () -> proxy.createInstance(0)));
        assertEquals(0L, proxy.getHandle());

        // With it, the log begins with the two start lines; level 0 is clamped to error.
        Files.createDirectories(dir);
        proxy.createInstance(0);
        long h = proxy.getHandle();
        List<String> lines = rootLines();
        assertEquals(2, lines.size(), lines.toString());
        assertLine(lines.get(0), 'I', "File Logger vostrel started.");
        assertLine(lines.get(1), 'I', "Log-Level = PRIO_ERROR");

        // A second set-up at level 3 writes nothing.
        SerialPortProxy second = new SerialPortProxy();
        second.createInstance(9);
        assertEquals(2, rootLines().size());
        second.destroyInstance(second.getHandle());

        // The level switch: unchanged or out of range (clamped to the level in
        // force) writes nothing; a change writes the line at error priority,
        // except towards the levels 1 and 2.
        proxy.setLogLevel(h, 10);
        proxy.setLogLevel(h, 3);
        assertEquals(2, rootLines().size());
        proxy.setLogLevel(h, 7);
        lines = rootLines();
        assertEquals(3, lines.size(), lines.toString());
        assertLine(lines.get(2), 'E', "Exception: Log-Level = PRIO_DEBUG");
        proxy.setLogLevel(h, 7);
        proxy.setLogLevel(h, 2);
        assertEquals(3, rootLines().size());
        proxy.setLogLevel(h, 4);
        lines = rootLines();
        assertEquals(4, lines.size(), lines.toString());
        assertLine(lines.get(3), 'E', "Exception: Log-Level = PRIO_WARNING");

        // A set-up while the level in force admits information writes both lines again.
        proxy.setLogLevel(h, 6);
        SerialPortProxy third = new SerialPortProxy();
        third.createInstance(5);
        lines = rootLines();
        assertLine(lines.get(lines.size() - 2), 'I', "File Logger vostrel started.");
        assertLine(lines.get(lines.size() - 1), 'I', "Log-Level = PRIO_NOTICE");
        third.destroyInstance(third.getHandle());
        proxy.destroyInstance(h);
    }
}
