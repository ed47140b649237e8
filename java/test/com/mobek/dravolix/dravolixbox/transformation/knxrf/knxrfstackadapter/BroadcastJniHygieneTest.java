package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.io.File;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;

/**
 * What -Xcheck:jni reports of a collecting read, in a JVM of its own: 40 answers leave no local
 * reference behind (no capacity warning), and with the result class missing the builder's own
 * exception reaches Java while the operation's second failure is only logged (no JNI call with
 * an exception pending); the lookup is tried again at the next call. And createInstance on a
 * proxy class without its handle field.
 */
class BroadcastJniHygieneTest {
    private static final String BUILDER = "_jobject* SystemBroadcastServicesJniAdapter::"
            + "createInstance_DomainAddressReadServices_Out(JNIEnv*, jlong, jlong, jlong)";
    private static final String CLASS =
            "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DomainAddressReadServices_Out";

    private static Path jarOf(Class<?> c) throws Exception {
        return Paths.get(c.getProtectionDomain().getCodeSource().getLocation().toURI());
    }

    /** Runs the child with the given class path entries; its output lines. */
    private static List<String> runChild(List<Path> classPath, Object mode) throws Exception {
        List<String> cp = new ArrayList<>();
        for (Path p : classPath) cp.add(p.toString());
        Path java = Paths.get(System.getProperty("java.home"), "bin", "java");
        Path work = Files.createTempDirectory("vostrel_hygiene_");
        Process p = new ProcessBuilder(java.toString(), "-Xcheck:jni",
                "-Djava.library.path=" + System.getProperty("java.library.path"),
                "-Dvostrel.simulator=" + SimulatedTransceiver.simulatorPath(),
                "-cp", String.join(File.pathSeparator, cp), JniHygieneChild.class.getName(), String.valueOf(mode))
                .directory(work.toFile()).redirectErrorStream(true).start();
        String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        p.waitFor(60, TimeUnit.SECONDS);
        assertEquals(0, p.exitValue(), out);
        for (String bad : List.of("WARNING", "FATAL", "exception pending", "ERROR: AddressSanitizer")) {
            assertFalse(out.contains(bad), out);
        }
        return List.of(out.split("\n"));
    }

    private static List<String> results(List<String> lines) {
        List<String> out = new ArrayList<>();
        for (String l : lines) {
            if (l.startsWith("LIST ") || l.startsWith("RAISED ") || l.equals("DONE") || l.equals("CREATED")) out.add(l);
        }
        return out;
    }

    @Test
    void manyAnswersLeaveNoLocalReferencesBehind() throws Exception {
        List<Path> cp = List.of(jarOf(SystemBroadcastServicesProxy.class), jarOf(SimulatedTransceiver.class),
                jarOf(JniHygieneChild.class));
        assertEquals(List.of("LIST 40", "LIST 40", "DONE"), results(runChild(cp, 40)));
    }

    @Test
    void aMissingResultClassRaisesTheBuildersExceptionAndIsLookedUpAgain() throws Exception {
        // The library's classes without DomainAddressReadServices_Out.
        Path classes = Files.createTempDirectory("vostrel_classes_");
        try (JarFile jar = new JarFile(jarOf(SystemBroadcastServicesProxy.class).toFile())) {
            for (Enumeration<JarEntry> e = jar.entries(); e.hasMoreElements();) {
                JarEntry entry = e.nextElement();
                if (entry.isDirectory() || entry.getName().startsWith(CLASS)) continue;
                Path target = classes.resolve(entry.getName());
                Files.createDirectories(target.getParent());
                try (InputStream in = jar.getInputStream(entry)) {
                    Files.copy(in, target);
                }
            }
        }
        List<Path> cp = List.of(classes, jarOf(SimulatedTransceiver.class), jarOf(JniHygieneChild.class));
        String raised = "RAISED SystemBroadcastServiceFailedException|" + BUILDER + ": Null pointer: Die Klasse (" + CLASS
                + ") konnte nicht mit der JNI-Funktion FindClass gefunden werden. ErrorCode (0x0)";
        assertEquals(List.of(raised, raised, "DONE"), results(runChild(cp, 2)));
    }

    @Test
    void createInstanceOnAProxyClassWithoutItsHandleFieldRaisesInstantiationException() throws Exception {
        // The proxy class compiled again without its handle field, ahead of the library's classes.
        Path classes = Files.createTempDirectory("vostrel_nofield_");
        Path source = classes.resolve("src/com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/"
                + "BroadcastServicesProxy.java");
        Files.createDirectories(source.getParent());
        Files.writeString(source, "package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;\n"
                + "public class BroadcastServicesProxy {\n"
                + "    static { System.loadLibrary(\"vostrel\"); }\n"
                + "    public native void createInstance(long serialPortHandle) throws Exception;\n"
                + "}\n");
        javax.tools.JavaCompiler javac = javax.tools.ToolProvider.getSystemJavaCompiler();
        org.junit.jupiter.api.Assumptions.assumeTrue(javac != null, "no Java compiler in this VM");
        assertEquals(0, javac.run(null, null, null, "-d", classes.toString(), source.toString()));
        List<Path> cp = List.of(classes, jarOf(SystemBroadcastServicesProxy.class), jarOf(SimulatedTransceiver.class),
                jarOf(JniHygieneChild.class));
        List<String> lines = runChild(cp, "create");
        assertEquals(List.of("RAISED InstantiationException|void Java_com_mobek_dravolix_dravolixbox_transformation_"
                + "knxrf_knxrfstackadapter_BroadcastServicesProxy_createInstance(JNIEnv*, _jobject*, jlong): "
                + "java.lang.NoSuchFieldError: com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter."
                + "BroadcastServicesProxy.refBroadcastServicesJniAdapter J", "DONE"), results(lines));
        // The virtual machine described the missing field on standard error.
        org.junit.jupiter.api.Assertions.assertTrue(
                lines.stream().anyMatch(l -> l.contains("NoSuchFieldError") && !l.startsWith("RAISED")), lines::toString);
    }
}
