package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.List;
import org.junit.jupiter.api.Test;

/** The port is shared by every proxy made from the serial-port handle. */
class ObjectServerSharedPortTest extends ObjectServerTestBase {
    @Test
    void theServerStillSendsAndReceivesAfterTheSerialPortProxyIsDestroyed() throws Exception {
        addWithSendAddress(busObject(1, 7), "ga1", 0x0901);
        port.destroyInstance(port.getHandle());
        assertEquals(0, port.getHandle());

        // The line stays open until the last holder leaves: the server's share.
        long mark = sim.mark();
        server.writeToBus(ref, 1, bytes(0x2A), false);
        assertEquals(List.of("11 00 8C E0 00 00 09 01 02 00 80 2A"), sim.hostCemi("11", mark));
        assertArrayEquals(bytes(0x2A), server.getData(ref, 1).getValue());
        // A negative confirmation still reaches the server's send: the line's
        // receive path is alive (only the signals went off with the proxy).
        sim.ldataCon("negative", 1, 0);
        assertThrows(ObjectServerFailedException.class, () -> server.writeToBus(ref, 1, bytes(0x2B), false));
    }
}
