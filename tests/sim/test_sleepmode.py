"""Sleeping, pinged and foreign devices of the standby and heart-beat protocol."""

import unittest

from test_radio import RadioTestCase

SN = "00 FA 00 00 00 0B"
# The kit's system-broadcast standby-on to SN (no RF information of its own).
KIT_STANDBY_ON = "11 00 AC E0 00 00 00 00 0F 03 E4 C3 51 48 " + SN + " 02 00 00 00 00"
# The controller's own frame to SN: RF information naming the sender.
OWN_FRAME = ("11 0A 02 08 02 00 FA 01 02 03 04 06 2C E0 11 FE 00 00 0F 03 E4 C3 51 48 " + SN
             + " 02 00 00 00 00")
STANDBY_OFF = "11 00 BC E0 00 00 00 00 09 03 E4 C3 51 48 00 00 00 00 00"


class SleeperTest(RadioTestCase):
    def state(self, ia):
        return self.host.cmd("device_state", ia=ia)

    def test_deaf_until_woken_then_answers_the_kit_from_attempt_k(self):
        self.host.cmd("sleeper", ia="1.1.11", sn=SN, from_attempt=2)
        self.request(STANDBY_OFF)                       # asleep: not heard
        self.assertEqual(self.state("1.1.11")["heard"], [])
        self.request(OWN_FRAME)                         # wakes it, awaits no answer
        self.assertIsNone(self.answer(timeout=0.3))
        self.request(KIT_STANDBY_ON)                    # attempt 1: silent
        self.assertIsNone(self.answer(timeout=0.3))
        self.request(KIT_STANDBY_ON)                    # attempt 2: the echo, from its serial number
        answer = self.answer()
        self.assertIn(SN, answer)
        self.assertTrue(answer.endswith("03 DB C3 51 48 " + SN + " 02 00 00 00 00"), answer)
        s = self.state("1.1.11")
        self.assertTrue(s["awake"])
        self.assertEqual([h["via"] for h in s["heard"]], ["frame", "kit", "kit"])
        self.request(STANDBY_OFF)                       # heard, back to sleep
        s = self.state("1.1.11")
        self.assertFalse(s["awake"])
        self.assertEqual(s["heard"][-1]["via"], "broadcast")

    def test_answer_modes(self):
        for mode, tail in (("empty", "03 DB C3 51 48"), ("wrong_type", "03 DB C3 52 48 " + SN),
                           ("wrong_pid", "03 DB C3 51 49 " + SN)):
            with self.subTest(mode=mode):
                self.host.cmd("sleeper", ia="1.1.11", sn=SN, answer=mode)
                self.request(KIT_STANDBY_ON)
                answer = self.answer()
                self.assertIn(tail, answer)

    def test_foreign_answers_for_others_from_its_own_serial_number(self):
        self.host.cmd("foreign", ia="1.1.99", sn="00 FA 00 00 00 63")
        self.request(KIT_STANDBY_ON)
        answer = self.answer()
        self.assertIn("00 FA 00 00 00 63", answer)
        self.assertEqual(self.state("1.1.99")["answered"], 1)

    def test_pinged_answers_from_attempt_k(self):
        self.host.cmd("pinged", ia="1.1.31", from_attempt=2)
        ping = "11 00 BC 60 00 00 11 1F 05 03 D5 00 01 10 01"
        self.request(ping)
        self.assertIsNone(self.answer(timeout=0.3))
        self.request(ping)
        self.assertIn("03 D6 00 01 10 01", self.answer())
        self.assertEqual(self.state("1.1.31")["pings"], 2)


if __name__ == "__main__":
    unittest.main()
