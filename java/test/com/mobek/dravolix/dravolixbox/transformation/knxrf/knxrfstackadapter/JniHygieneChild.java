package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.testbed.SimulatedTransceiver;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.List;

/**
 * Runs in a JVM of its own (started by BroadcastJniHygieneTest, with -Xcheck:jni): a
 * programming-mode domain read answered by `args[0]` devices, twice, printing one line per
 * read: "LIST n" or "RAISED class|message". It names no result class itself, so it also runs
 * on a class path without DomainAddressReadServices_Out. With "create" it only creates a
 * broadcast proxy and prints what that raised.
 */
public final class JniHygieneChild {
    public static void main(String[] args) throws Exception {
        Files.createDirectories(Paths.get("log"));
        if (args[0].equals("create")) {
            create();
            return;
        }
        int devices = Integer.parseInt(args[0]);
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            SerialPortProxy port = new SerialPortProxy();
            port.createInstance(3);
            port.open(port.getHandle(), sim.slavePath());
            for (int i = 0; i < devices; i++) {
                sim.cmd("pm_device", "sn", String.format("00 FA 40 00 00 %02X", i), "ia", 0x1300 + i, "doa",
                        String.format("00 00 BE EF 01 %02X", i), "prog_mode", true);
            }
            SystemBroadcastServicesProxy system = new SystemBroadcastServicesProxy();
            system.createInstance(port.getHandle());
            for (int round = 0; round < 2; round++) {
                try {
                    List<?> found = system.domainAddressProgModeRead(system.getHandle(), 1500);
                    System.out.println("LIST " + found.size());
                } catch (Exception e) {
                    System.out.println("RAISED " + e.getClass().getSimpleName() + "|" + e.getMessage().trim());
                }
            }
            system.destroyInstance(system.getHandle());
            port.close(port.getHandle());
            port.destroyInstance(port.getHandle());
        }
        System.out.println("DONE");
    }

    private static void create() throws Exception {
        SerialPortProxy port = new SerialPortProxy();
        port.createInstance(3);
        BroadcastServicesProxy proxy = new BroadcastServicesProxy();
        try {
            proxy.createInstance(port.getHandle());
            System.out.println("CREATED");
        } catch (Exception e) {
            System.out.println("RAISED " + e.getClass().getSimpleName() + "|" + e.getMessage());
        }
        port.destroyInstance(port.getHandle());
        System.out.println("DONE");
    }
}
