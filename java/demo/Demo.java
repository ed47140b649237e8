import com.mobek.dravolix.testbed.SimFrame;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.io.FileOutputStream;
import java.io.IOException;
import java.util.List;

/**
 * Walks a gateway's day against the simulated KNX RF transceiver and prints
 * each step and what came back in plain words.
 *
 * <p>Until the serial-port proxy drives the line, the demo plays the host's side
 * of the transceiver handshake itself, the way the library does at open: FT1.2
 * reset, communication mode, individual address, RF domain address, serial
 * number. Each subsystem, once built, adds its own step below.
 */
public final class Demo {
    private static int step = 0;

    private static void say(String text) {
        System.out.println(String.format("%2d. %s", ++step, text));
    }

    private static void detail(String text) {
        System.out.println("      " + text);
    }

    public static void main(String[] args) throws Exception {
        try (SimulatedTransceiver sim = SimulatedTransceiver.start()) {
            say("Simulated KNX RF transceiver started on " + sim.slavePath());
            addRadioDevices(sim);

            try {
                System.loadLibrary("vostrel");
                say("Loaded the native library libvostrel.so");
            } catch (UnsatisfiedLinkError e) {
                say("Could not load libvostrel.so: " + e.getMessage());
            }

            handshake(sim);
            radioTraffic(sim);
            say("Done.");
        }
    }

    /** Scripted radio devices the later steps talk to. */
    private static void addRadioDevices(SimulatedTransceiver sim) {
        sim.cmd("device", "ia", "1.1.5", "sn", "00 FA 10 00 00 05", "name", "room thermostat",
                "properties", java.util.Map.of("0/11", "00 FA 10 00 00 05"),
                "group_values", java.util.Map.of("1/1/5", "0C 1A"));
        sim.cmd("device", "ia", "1.1.6", "sn", "00 FA 10 00 00 06", "name", "window contact",
                "unidirectional", true, "group_values", java.util.Map.of("1/1/6", "00"));
        say("Two radio devices are in range: room thermostat 1.1.5 (00 FA 10 00 00 05) and "
                + "window contact 1.1.6 (00 FA 10 00 00 06)");
    }

    /** The host's part of the handshake, written by hand onto the line. */
    private static void handshake(SimulatedTransceiver sim) throws IOException {
        try (FileOutputStream line = new FileOutputStream(sim.slavePath())) {
            Host host = new Host(line, sim);
            say("FT1.2 reset (10 40 40 16)");
            long mark = sim.mark();
            line.write(new byte[] {0x10, 0x40, 0x40, 0x16});
            line.flush();
            sim.waitFrames("sim", "ack", "", 1, 2.0, mark);
            detail("the transceiver acknowledged with E5");

            say("Switch the cEMI server to the data link layer (communication mode 0)");
            host.exchange("F6 00 08 01 34 10 01 00", "F5");
            String mode = host.exchange("FC 00 08 01 34 10 01", "FB");
            detail("read back: communication mode " + last(mode, 1));

            say("Read the individual address");
            String subnet = last(host.exchange("FC 00 00 01 39 10 01", "FB"), 1);
            String device = last(host.exchange("FC 00 00 01 3A 10 01", "FB"), 1);
            int ia = Integer.parseInt(subnet, 16) << 8 | Integer.parseInt(device, 16);
            detail(String.format("individual address %d.%d.%d", ia >> 12, (ia >> 8) & 0x0F, ia & 0xFF));

            say("Read the medium type and the RF domain address");
            detail("medium type " + last(host.exchange("FC 00 08 01 33 10 01", "FB"), 2) + " (00 10 is KNX RF)");
            detail("RF domain address " + last(host.exchange("FC 00 00 01 52 10 01", "FB"), 6));

            say("Read the transceiver's serial number");
            detail("serial number " + last(host.exchange("FC 00 00 01 0B 10 01", "FB"), 6));
        }
    }

    /** What the radio devices send on their own, as the library will receive it. */
    private static void radioTraffic(SimulatedTransceiver sim) {
        say("The window contact reports \"open\" on 1/1/6 (a unidirectional device)");
        String cemi = (String) sim.cmd("device_send", "ia", "1.1.6", "dst", "1/1/6", "group", true,
                "apci", 0x081).get("cemi");
        detail("L_Data.ind " + cemi);
        detail("RF information: battery ok, signal strong, sent with the transceiver's domain address");
    }

    private static String last(String hex, int octets) {
        String[] parts = hex.split(" ");
        StringBuilder sb = new StringBuilder();
        for (int i = parts.length - octets; i < parts.length; i++) {
            sb.append(i > parts.length - octets ? " " : "").append(parts[i]);
        }
        return sb.toString();
    }

    /** Sends cEMI frames in FT1.2 with alternating control fields 73/53. */
    private static final class Host {
        private final FileOutputStream line;
        private final SimulatedTransceiver sim;
        private boolean fcb = true;

        Host(FileOutputStream line, SimulatedTransceiver sim) {
            this.line = line;
            this.sim = sim;
        }

        /** Sends a request and returns the transceiver's answer with the given message code. */
        String exchange(String cemiHex, String answerCode) throws IOException {
            String[] parts = cemiHex.split(" ");
            byte[] frame = new byte[parts.length + 7];
            int control = fcb ? 0x73 : 0x53;
            fcb = !fcb;
            frame[0] = 0x68;
            frame[1] = (byte) (parts.length + 1);
            frame[2] = frame[1];
            frame[3] = 0x68;
            frame[4] = (byte) control;
            int sum = control;
            for (int i = 0; i < parts.length; i++) {
                int b = Integer.parseInt(parts[i], 16);
                frame[5 + i] = (byte) b;
                sum += b;
            }
            frame[frame.length - 2] = (byte) sum;
            frame[frame.length - 1] = 0x16;
            long mark = sim.mark();
            line.write(frame);
            line.flush();
            List<SimFrame> answer = sim.waitFrames("sim", "data", answerCode, 1, 3.0, mark);
            // acknowledge the transceiver's frame as the library would
            line.write(new byte[] {(byte) 0xE5});
            line.flush();
            detail("sent " + cemiHex + ", answer " + answer.get(0).cemi);
            return answer.get(0).cemi;
        }
    }
}
