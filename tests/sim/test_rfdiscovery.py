"""Discovery devices: unconfigured devices answer only in the all-zero domain,
just-powered devices only a type-2 selective read whose range holds them."""

import unittest

from test_radio import RadioTestCase

SN1 = "00 FA 00 00 00 01"
SN2 = "00 FA 00 00 00 02"
SERIAL_READ = "11 00 9C 60 00 00 05 FF 05 03 D5 00 0B 10 01"


class RfDiscoveryTest(RadioTestCase):
    def answers(self, cemi):
        """Sends an L_Data.req; returns every answer after its confirmation."""
        self.request(cemi)
        found = []
        while True:
            answer = self.answer(timeout=0.5)
            if answer is None:
                return found
            found.append(answer)

    def test_unconfigured_devices_answer_in_the_zero_domain_only(self):
        self.host.cmd("rf_unconfigured", sns=[SN1, SN2], spacing=0.05)
        self.assertEqual(self.answers(SERIAL_READ), [])
        self.host.cmd("set_prop", pid=82, value="00 00 00 00 00 00")
        rf = "02 08 0E 00 00 00 00 00 00 00"
        self.assertEqual(self.answers(SERIAL_READ), [
            "29 0A " + rf + " BC 60 05 FF 11 FE 0B 03 D6 00 0B 10 01 " + SN1,
            "29 0A " + rf + " BC 60 05 FF 11 FE 0B 03 D6 00 0B 10 01 " + SN2])

    def test_just_powered_devices_answer_a_type_2_read_over_their_domain(self):
        self.host.cmd("rf_just_powered", sn=SN1, doa="00 00 BE EF 00 02", ia="1.1.9")
        whole = "11 00 8C E0 00 00 00 00 0E 03 E3 %s 00 00 00 00 00 00 FF FF FF FF FF FF"
        self.assertEqual(self.answers(whole % "02"), [
            "29 0A 02 08 0E " + SN1 + " 00 AC E0 11 09 00 00 07 03 E2 00 00 BE EF 00 02"])
        self.assertEqual(self.answers(whole % "01"), [])
        self.assertEqual(self.answers(
            "11 00 8C E0 00 00 00 00 0E 03 E3 02 00 00 00 00 00 00 00 00 BE EF 00 01"), [])


if __name__ == "__main__":
    unittest.main()
