package com.mobek.dravolix.testbed;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.FileOutputStream;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/** The Java client of the simulated transceiver, against the real simulator. */
class SimulatedTransceiverTest {

    private static byte[] bytes(String hex) {
        String[] parts = hex.split(" ");
        byte[] out = new byte[parts.length];
        for (int i = 0; i < parts.length; i++) {
            out[i] = (byte) Integer.parseInt(parts[i], 16);
        }
        return out;
    }

    @Test
    void drivesTheSimulatorAndSeesWhatTheHostWrote() throws Exception {
        try (SimulatedTransceiver sim = SimulatedTransceiver.start();
             FileOutputStream line = new FileOutputStream(sim.slavePath())) {
            long mark = sim.mark();
            sim.setProperty(0, 11, "00 FA 99 88 77 66");
            line.write(bytes("10 40 40 16"));
            line.write(bytes("68 08 08 68 73 FC 00 00 01 0B 10 01 8C 16"));
            line.flush();
            assertEquals("FC 00 00 01 0B 10 01", sim.waitHostCemi("FC", 2.0, mark));
            List<SimFrame> answer = sim.waitFrames("sim", "data", "FB", 1, 2.0, mark);
            assertEquals("FB 00 00 01 0B 10 01 00 FA 99 88 77 66", answer.get(0).cemi);
            assertEquals(0xF3, answer.get(0).ctrl);
            assertEquals(List.of("FC 00 00 01 0B 10 01"), sim.hostCemi("", mark));
            assertTrue(sim.errors().isEmpty());

            assertEquals("29 0A 02 08 0E 00 00 DE AD 00 01 00 BC E0 11 05 09 01 01 00 81",
                    sim.injectFields("src", "1.1.5", "dst", "1/1/1", "group", true, "apci", 0x081, "rf", true));
            assertThrows(SimulatedTransceiver.SimulatorException.class, () -> sim.cmd("no such command"));
            assertThrows(SimulatedTransceiver.SimulatorException.class,
                    () -> sim.waitFrames("host", "data", "11", 1, 0.05, mark));
            assertFalse(Boolean.TRUE.equals(sim.tryCall("not json", 5).get("ok")));
        }
    }

    @Test
    void jsonReadsAndWritesWhatTheSimulatorSpeaks() {
        Map<String, Object> m = Json.parseObject(
                "{\"a\":[1,-2.5e1,true,null,\"x\\\"\\u0041\\n\"],\"b\":{},\"c\":[]}");
        List<?> a = (List<?>) m.get("a");
        assertEquals(1L, a.get(0));
        assertEquals(-25.0, a.get(1));
        assertEquals(true, a.get(2));
        assertEquals(null, a.get(3));
        assertEquals(Map.of(), m.get("b"));
        assertEquals("x\"A\n", a.get(4));
        assertEquals("{\"k\":\"q\\\"\",\"n\":[1,2],\"z\":null}",
                Json.write(Json.obj("k", "q\"", "n", List.of(1, 2), "z", null)));
        for (String bad : new String[] {"{", "{\"a\":}", "[1,]", "{\"a\":1} x", "\"open"}) {
            assertThrows(IllegalArgumentException.class, () -> Json.parse(bad), bad);
        }
    }
}
