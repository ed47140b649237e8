"""device_send with a list of RF-Info octets: one frame per octet, in order."""

import unittest

from host import Host


class DeviceSendRfInfosTest(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.close)
        self.host.reset()
        self.host.read_unit()
        self.host.cmd("device", ia="1.1.7", sn="00 FA 10 00 00 07")

    def test_one_system_broadcast_per_octet_carrying_it_and_the_serial_number(self):
        reply = self.host.cmd("device_send", ia="1.1.7", dst=0, group=True, system_broadcast=True, apci=0x3E1,
                              rf_infos=[0x0C, "0x0E", 0x3F])
        self.assertEqual(3, len(reply["cemi"]))
        for info in (0x0C, 0x0E, 0x3F):
            frame = self.host.read_frame()
            cemi = frame[5:-2]
            # 29 | AddIL 0A | 02 08 | RF-Info | serial number | LFN | ctrl1 (system broadcast) ...
            self.assertEqual(bytes([0x29, 0x0A, 0x02, 0x08, info]), cemi[:5])
            self.assertEqual(bytes.fromhex("00FA10000007"), cemi[5:11])
            self.assertEqual(0, cemi[12] & 0x10, "system broadcast")
            self.assertEqual(bytes([0x11, 0x07]), cemi[14:16])

    def test_refuses_an_empty_list_or_a_value_that_is_no_octet(self):
        for bad in ([], [0x100], "0x0E"):
            reply = self.host.raw_cmd('{"cmd":"device_send","ia":"1.1.7","apci":128,"rf_infos":%s}'
                                      % ('"0x0E"' if isinstance(bad, str) else bad))
            self.assertFalse(reply["ok"], bad)


if __name__ == "__main__":
    unittest.main()
