"""Scripted remote devices and reply rules behind the simulated transceiver."""

import unittest

from host import Host, x

DOA = "00 00 DE AD 00 01"          # the transceiver's default RF domain address
RF = "0A 02 08 0E " + DOA + " 00"  # battery ok, signal strong, LFN 0

THERMOSTAT = dict(ia="1.1.5", sn="00 FA 10 00 00 05", mask="20 10",
                  properties={"0/11": "00 FA 10 00 00 05"}, memory={"0x0100": "AB CD EF"},
                  group_values={"1/1/5": "0C 1A", "1/1/7": 1})


class RadioTestCase(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.close)
        self.host.reset()
        self.assertEqual(self.host.read_unit(), b"\xE5")

    def request(self, cemi):
        """Sends an L_Data.req; returns the cEMI of its confirmation."""
        self.host.send(cemi)
        con = self.host.read_frame()
        self.assertEqual(con[5], 0x2E)
        return x(con[5:-2])

    def answer(self, timeout=2.0):
        frame = self.host.read_frame(timeout=timeout)
        return None if frame is None else x(frame[5:-2])


class DeviceTest(RadioTestCase):
    def test_device_answers_from_its_tables(self):
        self.host.cmd("device", **THERMOSTAT)
        cases = [
            ("property value", "11 00 BC 60 00 00 11 05 05 03 D5 00 0B 10 01",
             RF + " BC 60 11 05 11 FE 0B 03 D6 00 0B 10 01 00 FA 10 00 00 05"),
            ("missing property", "11 00 BC 60 00 00 11 05 05 03 D5 00 0C 10 01",
             RF + " BC 60 11 05 11 FE 05 03 D6 00 0C 00 01"),
            ("memory", "11 00 BC 60 00 00 11 05 03 02 02 01 01",
             RF + " BC 60 11 05 11 FE 05 02 42 01 01 CD EF"),
            ("descriptor 0", "11 00 BC 60 00 00 11 05 01 03 00",
             RF + " BC 60 11 05 11 FE 03 03 40 20 10"),
            ("descriptor 2 missing", "11 00 BC 60 00 00 11 05 01 03 02",
             RF + " BC 60 11 05 11 FE 01 03 7F"),
            ("group value", "11 00 BC E0 00 00 09 05 01 00 00",
             RF + " BC E0 11 05 09 05 03 00 40 0C 1A"),
            ("short group value", "11 00 BC E0 00 00 09 07 01 00 00",
             RF + " BC E0 11 05 09 07 01 00 41"),
            ("by serial number", "11 00 AC E0 00 00 00 00 07 03 DC 00 FA 10 00 00 05",
             "0A 02 08 0E 00 FA 10 00 00 05 00 AC E0 11 05 00 00 0B 03 DD 00 FA 10 00 00 05 00 00 00 00"),
        ]
        for name, req, ind in cases:
            with self.subTest(name):
                self.request(req)
                self.assertEqual(self.answer(), "29 " + ind)
        # nothing answers a request for another device, an unknown group or a write
        for req in ("11 00 BC 60 00 00 11 06 05 03 D5 00 0B 10 01", "11 00 BC E0 00 00 09 09 01 00 00",
                    "11 00 BC E0 00 00 09 05 03 00 80 0C 1B"):
            self.request(req)
        self.assertIsNone(self.answer(timeout=0.3))
        state = self.host.cmd("device_state", ia="1.1.5")
        self.assertEqual(state["group_values"][str(0x0905)], "0C 1B")

    def test_answer_behaviour_delay_duplicate_source_silence(self):
        self.host.cmd("device", **dict(THERMOSTAT, duplicate=2, delay=0.2, **{"from": "1.1.9"}))
        self.host.cmd("device", ia="1.1.6", unidirectional=True, group_values={"1/1/6": "00"})
        self.host.cmd("device", ia="1.1.8", silent=True, mask="20 10")
        mark = self.host.cmd("mark")["seq"]
        self.request("11 00 BC 60 00 00 11 05 01 03 00")
        answers = [self.answer(), self.answer()]
        self.assertEqual(answers, ["29 " + RF + " BC 60 11 09 11 FE 03 03 40 20 10"] * 2)
        recs = self.host.cmd("frames", since=mark, kind="data")["frames"]
        self.assertGreaterEqual(recs[-1]["t"] - recs[0]["t"], 0.2)
        self.request("11 00 BC E0 00 00 09 06 01 00 00")   # a unidirectional device cannot answer
        self.request("11 00 BC 60 00 00 11 08 01 03 00")   # a silent one does not
        self.assertIsNone(self.answer(timeout=0.3))

    def test_device_sends_on_its_own_with_its_rf_information(self):
        self.host.cmd("device", ia="1.1.6", sn="00 FA 10 00 00 06", unidirectional=True,
                      rf={"battery_ok": False, "signal": 1})
        self.host.cmd("device_send", ia="1.1.6", dst="1/1/6", group=True, apci=0x081)
        self.assertEqual(self.answer(), "29 0A 02 08 05 " + DOA + " 00 BC E0 11 06 09 06 01 00 81")
        self.host.cmd("device_send", ia="1.1.6", dst=0, group=True, system_broadcast=True, apci=0x3E1)
        self.assertEqual(self.answer(), "29 0A 02 08 05 00 FA 10 00 00 06 00 AC E0 11 06 00 00 01 03 E1")


class RuleTest(RadioTestCase):
    def test_rule_answers_matching_requests_and_overrides_devices(self):
        self.host.cmd("device", **THERMOSTAT)
        self.host.cmd("rule", match={"dst": "1.1.5", "apdu": "03 D5 00 0B"}, times=1,
                      reply=[{"apci": 0x3D6, "data": "00 0B 10 01 11 22 33 44 55 66", "rf": False},
                             {"cemi": "29 00 BC 60 11 05 11 FE 01 03 40"}])
        self.request("11 00 BC 60 00 00 11 05 05 03 D5 00 0B 10 01")
        self.assertEqual(self.answer(), "29 00 BC 60 11 05 11 FE 0B 03 D6 00 0B 10 01 11 22 33 44 55 66")
        self.assertEqual(self.answer(), "29 00 BC 60 11 05 11 FE 01 03 40")
        # used up: the device answers again
        self.request("11 00 BC 60 00 00 11 05 05 03 D5 00 0B 10 01")
        self.assertIn("03 D6 00 0B 10 01 00 FA 10 00 00 05", self.answer())

    def test_rule_answer_echoes_the_request_data(self):
        # a network parameter read answered with its object type, PID and test info, then the result
        self.host.cmd("rule", match={"apci": 0x3DA}, reply={"apci": 0x3DB, "echo": True, "data": "2A"})
        self.host.cmd("rule", match={"apci": 0x3D8}, reply={"apci": 0x3D9, "echo": 2, "data": "00 11 00 01 32"})
        self.request("11 00 BC 60 00 00 11 05 05 03 DA 00 00 17 01")
        self.assertEqual(self.answer(), "29 " + RF + " BC 60 11 05 11 FE 06 03 DB 00 00 17 01 2A")
        self.request("11 00 BC 60 00 00 11 05 04 03 D8 00 0B 00")
        self.assertEqual(self.answer(), "29 " + RF + " BC 60 11 05 11 FE 08 03 D9 00 0B 00 11 00 01 32")

    def test_rule_for_a_group_read_and_leaving_an_answer_out(self):
        self.host.cmd("rule", match={"group": True, "dst": "2/0/1", "apci": 0}, times=None,
                      reply={"src": "1.2.3", "dst": "2/0/1", "group": True, "apci": 0x040, "data": "07"})
        self.host.cmd("rule", match={"dst": "1.1.5"}, reply=[])      # swallowed: no answer
        self.request("11 00 BC E0 00 00 10 01 01 00 00")
        self.assertEqual(self.answer(), "29 " + RF + " BC E0 12 03 10 01 02 00 40 07")
        self.request("11 00 BC 60 00 00 11 05 01 03 00")
        self.assertIsNone(self.answer(timeout=0.3))

    def test_negative_confirmation_keeps_the_request_off_the_radio(self):
        self.host.cmd("device", **THERMOSTAT)
        self.host.cmd("ldata_con", mode="negative")
        self.assertEqual(self.request("11 00 BC 60 00 00 11 05 01 03 00")[:8], "2E 00 BD")
        self.assertIsNone(self.answer(timeout=0.3))

    def test_bad_rule_is_refused(self):
        reply = self.host.raw_cmd('{"cmd":"rule","match":{"dst":"1.1.5"},"reply":[{"apci":"x"}]}')
        self.assertFalse(reply["ok"])


if __name__ == "__main__":
    unittest.main()
