"""The simulator's update devices and line pace, spoken to as the library would."""

import unittest

from host import Host

A_UPDATE = 0x3F6


def update_request(sub, uid, data=b""):
    payload = bytes([0xFF]) + sub.to_bytes(4, "big") + uid.to_bytes(4, "big") + bytes(data)
    tpdu = bytes([0x03, 0xF6]) + payload
    return "11 00 BC E0 00 00 00 00 %02X %s" % (len(tpdu) - 1, tpdu.hex(" ").upper())


def prop_write(ia, pid, value):
    tpdu = bytes([0x03, 0xD7, 0x00, pid, 0x10, 0x01]) + value
    return "11 00 BC 60 00 00 %02X %02X %02X %s" % (ia >> 8, ia & 0xFF, len(tpdu) - 1, tpdu.hex(" ").upper())


class UpdateDeviceTest(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.close)
        self.host.reset()
        self.host.read_unit()
        self.host.cmd("update_device", ia="1.1.1", sn="00 FA 00 00 00 01")

    def exchange(self, cemi):
        """Sends one request; the cEMI frames that came back (confirmation first)."""
        self.host.send(cemi)
        frames = []
        while True:
            f = self.host.read_frame(timeout=0.3)
            if f is None:
                return frames
            frames.append(f[5:-2])

    def answers(self, cemi):
        """The TPDUs of the L_Data.ind answers."""
        return [f[2 + f[1] + 7:] for f in self.exchange(cemi) if f[0] == 0x29]

    def test_takes_requests_of_its_own_id_stores_blocks_and_reports_them(self):
        uid = 0x12345601
        self.assertEqual(self.answers(update_request(0x16, uid)), [])   # no ID yet
        self.exchange(prop_write(0x1101, 220, uid.to_bytes(4, "big")))
        [tpdu] = self.answers(update_request(0x16, uid))
        self.assertEqual(tpdu[:2], bytes([0x03, 0xF7]))
        self.assertEqual(tpdu[2:11], bytes([0xFF, 0, 0, 0, 0x17]) + uid.to_bytes(4, "big"))
        self.assertEqual(tpdu[11:], bytes([0xAA, 0x55, 0xAA, 0x55]))
        self.assertEqual(self.answers(update_request(0x16, 0x12345602)), [])   # not its bit
        self.assertEqual(self.answers(update_request(0x16, 0x12335601)), [])   # not its base
        self.answers(update_request(0x1B, uid, b"\x02\x00"))
        self.assertEqual(self.answers(update_request(0x1F, uid, b"\x01\x00" + bytes([7]) * 128)), [])
        [check] = self.answers(update_request(0x29, uid))
        # checksum 0, then block 0 missing (bit 7 clear), block 1 held (bit 6)
        self.assertEqual(check[2:7], bytes([0xFF, 0, 0, 0, 0x2A]))
        self.assertEqual(check[11:], bytes([0, 0, 0, 0, 0x40]))
        state = self.host.cmd("device_state", ia="1.1.1")
        self.assertEqual(state["stack"], "update")
        self.assertEqual(state["areas"][0]["missing"], [0])

    def test_pace_counts_the_octets_of_each_direction(self):
        self.host.cmd("pace", baud=19200, bits=11)
        self.exchange(prop_write(0x1101, 220, bytes(4)))
        octets = self.host.cmd("pace")["octets"]
        self.assertGreater(octets["host"], 20)
        self.assertGreater(octets["sim"], 20)
        self.host.cmd("pace", off=True)


if __name__ == "__main__":
    unittest.main()
