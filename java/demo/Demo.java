import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.ComObject;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.ObjectServerProxy;
import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;
import com.mobek.dravolix.testbed.SimFrame;
import com.mobek.dravolix.testbed.SimulatedTransceiver;

import java.util.ArrayList;
import java.util.Map;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * Walks a gateway's day against the simulated KNX RF transceiver and prints
 * each step and what came back in plain words.
 *
 * <p>The library opens the serial port through the serial-port proxy; what it
 * said to the transceiver is read back from the simulator's record. Each
 * subsystem, once built, adds its own step.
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

            SerialPortProxy port = openPort(sim);
            describeHandshake(sim);
            radioTraffic(sim, port);
            sendGroupTelegram(sim, port);
            objectServer(sim, port);
            BroadcastDemo.run(sim, port, Demo::say, Demo::detail);
            SleepModeDemo.run(sim, port, Demo::say, Demo::detail);
            DeviceServicesDemo.run(sim, port, Demo::say, Demo::detail);
            UpdateDemo.run(sim, port, Demo::say, Demo::detail);
            DeviceMonitorStep.run(sim, port, Demo::say, Demo::detail);
            closePort(port);
            say("Done.");
        }
    }

    /** Scripted radio devices the later steps talk to. */
    private static void addRadioDevices(SimulatedTransceiver sim) {
        sim.cmd("device", "ia", "1.1.5", "sn", "00 FA 10 00 00 05", "name", "room thermostat",
                "mask", "27 0F", "properties", Map.of("0/11", "00 FA 10 00 00 05"),
                "group_values", Map.of("1/1/5", "0C 1A"));
        sim.cmd("device", "ia", "1.1.6", "sn", "00 FA 10 00 00 06", "name", "window contact",
                "unidirectional", true);
        say("Two radio devices are in range: room thermostat 1.1.5 (serial number 00 FA 10 00 00 05) and "
                + "window contact 1.1.6 (00 FA 10 00 00 06, sends only)");
    }

    private static final LinkedBlockingQueue<byte[]> received = new LinkedBlockingQueue<>();
    private static final LinkedBlockingQueue<Long> events = new LinkedBlockingQueue<>();
    private static final LinkedBlockingQueue<byte[]> transmitted = new LinkedBlockingQueue<>();
    private static final LinkedBlockingQueue<Integer> trafficLevels = new LinkedBlockingQueue<>();

    /** Opens the line through the library. */
    private static SerialPortProxy openPort(SimulatedTransceiver sim) throws Exception {
        SerialPortProxy port = new SerialPortProxy();
        port.createInstance(3);
        say("Loaded libvostrel.so and created the serial-port adapter");
        port.addListener(new SerialPortProxy.Listener() {
            @Override
            public void onRxPacket(byte[] telegram, long timestampMicros) {
                received.add(telegram);
            }

            @Override
            public void onTxPacket(byte[] telegram, long timestampMicros) {
                transmitted.add(telegram);
            }

            @Override
            public void onRadioTrafficChanged(int level) {
                trafficLevels.add(level);
            }

            @Override
            public void onEvent(long event) {
                String[] names = {"error", "opening", "opened", "closing", "closed"};
                detail("port event: " + (event >= 0 && event < names.length ? names[(int) event] : event));
                events.add(event);
            }
        });
        long h = port.getHandle();
        port.connectEventSignal(h);
        port.connectPacketSignalRx(h);
        port.connectPacketSignalTx(h);
        port.enableSignals(h, true);
        say("Open the serial port " + sim.slavePath() + " (19200 baud, 8E1)");
        port.open(h, sim.slavePath());
        int ia = port.getIndividualAddress(h);
        detail(String.format("transceiver: individual address %d.%d.%d, serial number %012X, "
                        + "RF domain address %012X, mask version 0x%04X (%s)", ia >> 12, (ia >> 8) & 0x0F, ia & 0xFF,
                port.getSerialNumber(h), port.getRfDomainAddress(h), port.getMaskVersion(h),
                port.getMaskVersionString(h)));
        return port;
    }

    private static void closePort(SerialPortProxy port) throws Exception {
        say("Close the serial port");
        long h = port.getHandle();
        port.close(h);
        while (true) {   // events come on the library's own thread; let "closed" arrive
            Long event = events.poll(2, TimeUnit.SECONDS);
            if (event == null || event == SerialPortProxy.EVENT_CLOSED) {
                break;
            }
        }
        port.destroyInstance(h);
    }

    /** What went over the line during the open, in plain words, from the simulator's record. */
    private static void describeHandshake(SimulatedTransceiver sim) {
        say("The transceiver handshake, as the simulator saw it");
        for (SimFrame f : sim.frames("", "", "", 0)) {
            if (f.kind.equals("fixed") && f.dir.equals("host")) {
                detail("host: FT1.2 reset (" + f.bytes + ")");
            } else if (f.kind.equals("data") && !f.repeat) {
                detail((f.dir.equals("host") ? "host: " : "transceiver: ") + describe(f.cemi));
            }
        }
    }

    private static String propertyName(int iot, int pid) {
        if (iot == 8 && pid == 52) {
            return "communication mode";
        }
        if (iot == 8 && pid == 51) {
            return "medium type";
        }
        if (iot == 0) {
            switch (pid) {
                case 11: return "serial number";
                case 57: return "subnet address";
                case 58: return "device address";
                case 70: return "domain address";
                case 82: return "RF domain address";
                case 83: return "mask version";
                default: break;
            }
        }
        return "object type " + iot + " property " + pid;
    }

    /** One cEMI frame in words. */
    static String describe(String cemi) {
        String[] o = cemi.split(" ");
        int code = Integer.parseInt(o[0], 16);
        if ((code == 0xFC || code == 0xFB || code == 0xF6 || code == 0xF5) && o.length >= 7) {
            int iot = Integer.parseInt(o[1] + o[2], 16);
            int pid = Integer.parseInt(o[4], 16);
            int noe = Integer.parseInt(o[5], 16) >> 4;
            String name = propertyName(iot, pid);
            String data = cemi.length() > 20 ? cemi.substring(21) : "";
            switch (code) {
                case 0xFC: return "read " + name;
                case 0xF6: return "write " + name + " = " + data;
                case 0xFB: return noe == 0 ? name + " refused, error " + data : name + " is " + data;
                default: return noe == 0 ? "write of " + name + " refused, error " + data
                        : "write of " + name + " done";
            }
        }
        switch (code) {
            case 0xF1: return "reset the cEMI server";
            case 0xF0: return "cEMI server was reset";
            case 0x11: return "send telegram " + cemi;
            case 0x2E: return "telegram confirmed " + cemi;
            case 0x29: return "telegram received " + cemi;
            default: return cemi;
        }
    }

    /** What the radio devices send on their own, as the library receives it. */
    private static void radioTraffic(SimulatedTransceiver sim, SerialPortProxy port) throws InterruptedException {
        say("The window contact reports \"open\" on group 1/1/6");
        String cemi = (String) sim.cmd("device_send", "ia", "1.1.6", "dst", "1/1/6", "group", true,
                "apci", 0x081, "rf", Map.of("unidirectional", true, "battery_ok", true, "signal", 2)).get("cemi");
        detail("on the radio: " + cemi + " (RF-Info 0B: unidirectional, battery ok, signal medium)");
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(2);
        while (true) {
            byte[] got = received.poll(Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS);
            if (got == null) {
                detail("the library did not deliver it");
                return;
            }
            if (hex(got).equals(cemi)) {
                detail("the library delivered it to Java: " + hex(got));
                return;
            }
        }
    }

    /** A raw group telegram from Java, its confirmation, and the traffic level it all made. */
    private static void sendGroupTelegram(SimulatedTransceiver sim, SerialPortProxy port) throws Exception {
        long h = port.getHandle();
        String write = "11 00 BC E0 11 FE 0A 01 01 00 81";
        say("Send a group telegram: write 1 to group 1/2/1 (" + write + ")");
        String[] octets = write.split(" ");
        byte[] telegram = new byte[octets.length];
        for (int i = 0; i < octets.length; i++) {
            telegram[i] = (byte) Integer.parseInt(octets[i], 16);
        }
        long mark = sim.mark();
        port.send(h, telegram);
        detail("the transceiver saw " + sim.waitHostCemi("11", 2.0, mark) + " and confirmed it");
        byte[] sent = nextTelegram(transmitted, (byte) 0x11);
        detail(sent == null ? "no transmitted-packet callback" : "transmitted-packet callback: " + hex(sent));
        byte[] con = nextTelegram(received, (byte) 0x2E);
        detail(con == null ? "no confirmation callback" : "received-packet callback: " + hex(con));
        StringBuilder levels = new StringBuilder();
        for (Integer level; (level = trafficLevels.poll()) != null; ) {
            levels.append(levels.length() > 0 ? ", " : "").append(level);
        }
        detail("radio-traffic levels reported so far: " + (levels.length() > 0 ? levels : "none")
                + " (0 quiet, 1 some traffic, 2 busy)");
    }

    /** The gateway's group objects: values to and from the radio, and a sum-state reply. */
    private static void objectServer(SimulatedTransceiver sim, SerialPortProxy port) throws Exception {
        ObjectServerProxy server = new ObjectServerProxy();
        server.createInstance(port.getHandle(), ":memory:", new ComObject());
        long ref = server.getHandle();
        LinkedBlockingQueue<String> writes = new LinkedBlockingQueue<>();
        server.addListener(new ObjectServerProxy.Listener() {
            @Override
            public void onGroupValueWriteInd(byte[] value, int number) {
                writes.add("onGroupValueWriteInd: group object " + number + " took " + hex(value));
            }
        });
        server.connectEventSignal(ref);

        say("Object server on the serial port: group objects with their group addresses");
        addGroupObject(server, 1, "light", 0, "1/1/1", 0x0901);
        addGroupObject(server, 2, "temperature", 8, "1/1/5", 0x0905);
        addGroupObject(server, 3, "window", 0, "1/1/6", 0x0906);
        addGroupObject(server, 4, "sum state", 19, "1/2/1", 0x0A01);
        server.addSumstateDatapointComObject(ref, 4, 0x0A02);
        detail("1 light (1 bit) on 1/1/1, 2 temperature (2 bytes) on 1/1/5, 3 window (1 bit) on 1/1/6,");
        detail("4 sum state (14 bytes) on 1/2/1, acknowledged by the gateway on 1/2/2");

        say("Switch the light on: group object 1 written to the bus");
        long mark = sim.mark();
        server.writeToBus(ref, 1, new byte[] {1}, false);
        detail("sent " + sim.waitHostCemi("11", 2.0, mark) + " (A_GroupValue_Write 1 to 1/1/1)");

        say("Read the temperature from the bus: the room thermostat answers");
        ComObject temperature = server.readFromBus(ref, 2);
        detail("group object 2 now holds " + hex(temperature.getValue()));

        say("The room thermostat asks for the light's state on 1/1/1");
        mark = sim.mark();
        sim.cmd("device_send", "ia", "1.1.5", "dst", "1/1/1", "group", true, "apci", 0x000);
        detail("the gateway answered " + sim.waitHostCemi("11", 2.0, mark) + " (A_GroupValue_Response 1)");

        say("The window contact writes \"closed\" (0) to 1/1/6");
        sim.cmd("device_send", "ia", "1.1.6", "dst", "1/1/6", "group", true, "apci", 0x080);
        String got = writes.poll(2, TimeUnit.SECONDS);
        detail(got == null ? "no group-value write reached Java" : got);

        say("The window contact sends a sum-state value for the gateway (00 FA 01 02 03 04) to 1/2/1");
        mark = sim.mark();
        sim.cmd("device_send", "ia", "1.1.6", "dst", "1/2/1", "group", true, "apci", 0x080,
                "data", "01 00 FA 01 02 03 04 00 00 0A 0B 00 01 05");
        got = writes.poll(2, TimeUnit.SECONDS);
        detail(got == null ? "no group-value write reached Java" : got);
        detail("the gateway acknowledged by itself: " + sim.waitHostCemi("11", 2.0, mark)
                + " (FF and the sequence counter 00 01, by system broadcast to 1/2/2)");
        server.destroyInstance(ref);
    }

    private static void addGroupObject(ObjectServerProxy server, int number, String name, int size, String gaId,
                                       int address) throws Exception {
        ComObject o = new ComObject();
        o.setId("co" + number);
        o.setName(name);
        o.setNumber(number);
        o.setObjectSize(size);
        o.setCommunicationFlag(true);
        o.setReadFlag(true);
        o.setWriteFlag(true);
        o.setTransmitFlag(true);
        o.setUpdateFlag(true);
        o.setPriority(3);
        long ref = server.getHandle();
        server.addComObject(ref, o);
        server.addGroupAddress(ref, gaId, address, name);
        server.setAssociations(ref, number, gaId, new ArrayList<>());
    }

    /** The next packet of a queue with the given cEMI message code, or null after 2 s. */
    private static byte[] nextTelegram(LinkedBlockingQueue<byte[]> queue, byte messageCode) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(2);
        while (true) {
            byte[] b = queue.poll(Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS);
            if (b == null || (b.length > 0 && b[0] == messageCode)) {
                return b;
            }
        }
    }

    private static String hex(byte[] b) {
        StringBuilder sb = new StringBuilder();
        for (byte x : b) {
            sb.append(sb.length() > 0 ? " " : "").append(String.format("%02X", x & 0xFF));
        }
        return sb.toString();
    }
}
