package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.hex;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** Sum-state datapoints: replies on the radio and repeats held back from Java. */
class SumstateDatapointTest extends ObjectServerTestBase {
    private static final int VALUE_GA = 0x0D01;
    private static final int REPLY_GA = 0x0D10;
    private static final int SENTINEL_GA = 0x0D02;

    @BeforeEach
    void sumStateObjects() throws Exception {
        server.addComObject(ref, busObject(1, 19)); // 14 bytes
        server.addComObject(ref, busObject(2, 7));  // not registered, shows that a delivery is done
        server.addGroupAddress(ref, "value", VALUE_GA, "sum state");
        server.addGroupAddress(ref, "sentinel", SENTINEL_GA, "sentinel");
        server.setAssociations(ref, 1, "value", new ArrayList<>());
        server.setAssociations(ref, 2, "sentinel", new ArrayList<>());
        server.addSumstateDatapointComObject(ref, 1, REPLY_GA);
        server.connectEventSignal(ref);
    }

    /** A sum-state value: serial number, command, sequence counter, connection code. */
    private static String value(String serial, String command, String counter, int code) {
        return "01 " + serial + " 00 00 " + command + " " + counter + " " + String.format("%02X", code);
    }

    private static String reply(String counter) {
        // A_GroupValue_Write, long form, system broadcast to the reply address.
        return "11 00 8C E0 00 00 0D 10 04 00 80 FF " + counter;
    }

    private int sentinel;

    /**
     * Sends the value, then a write to the unregistered object: the calls up to that one are
     * all the value produced. Returns whether the value was forwarded to Java.
     */
    private boolean send(String value) throws Exception {
        injectWrite(VALUE_GA, value);
        sentinel = (sentinel + 1) & 0xFF;
        injectWrite(SENTINEL_GA, String.format("%02X", sentinel));
        List<Call> calls = new ArrayList<>();
        while (true) {
            Call c = recorder.next(5);
            calls.add(c);
            if (c.numbers.get(0) == 2) break;
        }
        if (calls.size() == 1) return false;
        assertEquals("[write 7 [1], write 7 [2]]", calls.toString());
        assertEquals(value, hex(calls.get(0).values.get(0)));
        return true;
    }

    private List<String> replies(long mark) {
        return sim.hostCemi("11", mark);
    }

    @Test
    void valuesForTheGatewayAreAnsweredAndRepeatsHeldBack() throws Exception {
        String a = value(OWN_SERIAL, "0A 0B", "00 01", 5);
        String b = value(OWN_SERIAL, "0A 0B", "00 02", 5);
        long mark = sim.mark();
        boolean[] forwarded = {send(a), send(a), send(b), send(a)};
        assertArrayEquals(new boolean[] {true, false, true, true}, forwarded, "A A B A");
        // Every value is answered, the repeat as well.
        assertEquals(List.of(reply("00 01"), reply("00 01"), reply("00 02"), reply("00 01")), replies(mark));

        // A change of command or connection code alone makes the value new.
        assertEquals(true, send(value(OWN_SERIAL, "0A 0C", "00 01", 5)));
        assertEquals(true, send(value(OWN_SERIAL, "0A 0C", "00 01", 6)));
        // Connection code 0 never repeats.
        String zero = value(OWN_SERIAL, "0A 0B", "00 03", 0);
        assertEquals(true, send(zero));
        assertEquals(true, send(zero));
    }

    @Test
    void othersValuesAreNotAnsweredButStillRepeatTested() throws Exception {
        String other = value("00 FA 01 02 03 05", "01 02", "00 07", 3);
        long mark = sim.mark();
        assertEquals(true, send(other));
        assertEquals(false, send(other));
        // A value of another length is never a sum-state value.
        server.updateComObject(ref, busObject(1, 9)); // 3 bytes
        assertEquals(true, send("01 02 03"));
        assertEquals(true, send("01 02 03"));
        assertEquals(List.of(), replies(mark));
    }

    @Test
    void theRegistryOutlivesTheStoreAndFollowsItsAddress() throws Exception {
        String a = value(OWN_SERIAL, "0A 0B", "00 01", 5);
        assertEquals(true, send(a));
        // A new address keeps the remembered value; replies go to the new address.
        server.addSumstateDatapointComObject(ref, 1, 0x0D11);
        long mark = sim.mark();
        assertEquals(false, send(a));
        assertEquals(List.of("11 00 8C E0 00 00 0D 11 04 00 80 FF 00 01"), replies(mark));

        // Clearing the server keeps the registry: a new object 1 is still registered.
        server.clear(ref);
        sumStateObjects();
        assertEquals(false, send(a));

        // Address 0 never answers; removing or clearing the registry ends the handling.
        server.addSumstateDatapointComObject(ref, 1, 0);
        mark = sim.mark();
        assertEquals(false, send(a));
        assertEquals(List.of(), replies(mark));
        server.removeSumstateDatapointComObject(ref, 1);
        server.removeSumstateDatapointComObject(ref, 1); // not registered: nothing
        assertEquals(true, send(a));
        assertEquals(true, send(a));
        server.addSumstateDatapointComObject(ref, 1, REPLY_GA);
        server.clearSumstateDatapointComObjects(ref);
        server.clearSumstateDatapointComObjects(ref);
        assertEquals(true, send(a));
        assertEquals(List.of(), replies(mark));
    }

    @Test
    void aFailedReplyKeepsTheValueAndTheRestOfTheEvent() throws Exception {
        replyFailsWith("negative");
    }

    @Test
    void aReplyWithoutConfirmationKeepsTheValueAndTheRestOfTheEvent() throws Exception {
        replyFailsWith("none");  // the port's confirmation wait runs out (4106)
    }

    private void replyFailsWith(String confirmation) throws Exception {
        // Object 3 listens on the value address too, behind object 1.
        server.addComObject(ref, busObject(3, 19));
        server.setAssociations(ref, 3, "value", new ArrayList<>());
        String a = value(OWN_SERIAL, "0A 0B", "00 01", 5);
        sim.ldataCon(confirmation, 1, 0);
        long mark = sim.mark();
        injectWrite(VALUE_GA, a);
        List<Call> calls = recorder.take(2, 5);
        assertEquals("[write 7 [1], write 7 [3]]", calls.toString());
        assertEquals(a, hex(calls.get(0).values.get(0)));
        assertEquals(List.of(reply("00 01")), replies(mark));
        assertLogged(ON_EVENT + ": "); // the failed reply
    }

    @Test
    void aHandlerMayChangeTheRegistryOfItsOwnProxy() throws Exception {
        recorder.onWrite = () -> {
            try {
                server.addSumstateDatapointComObject(ref, 4, 0x0D14);
                server.clearSumstateDatapointComObjects(ref);
            } catch (ObjectServerFailedException e) {
                throw new IllegalStateException(e);
            }
        };
        assertEquals(true, send(value(OWN_SERIAL, "0A 0B", "00 01", 5)));
    }
}
