"""Programming-mode devices: who answers the broadcast and system-broadcast
reads, and that the writes by programming mode and serial number stick."""

import unittest

from test_radio import RadioTestCase

SN1 = "00 FA 00 00 00 01"
SN2 = "00 FA 00 00 00 02"
DOA1 = "00 00 BE EF 00 01"
DOA2 = "00 00 BE EF 00 02"
IA_READ = "11 00 BC E0 00 00 00 00 01 01 00"                       # broadcast A_IndividualAddress_Read
DOA_READ = "11 00 AC E0 00 00 00 00 01 03 E1"                      # system-broadcast A_DomainAddress_Read
RF_SB = "02 08 0E %s 00"                                           # RF information by system broadcast


class ProgModeTest(RadioTestCase):
    def answers(self, cemi):
        self.request(cemi)
        found = []
        while True:
            answer = self.answer(timeout=0.5)
            if answer is None:
                return found
            found.append(answer)

    def test_only_devices_in_programming_mode_answer_and_take_the_writes(self):
        self.host.cmd("pm_device", sn=SN1, ia="1.1.5", doa=DOA1)
        self.host.cmd("pm_device", sn=SN2, ia="1.1.6", doa=DOA2, prog_mode=False)
        self.assertEqual(self.answers(IA_READ), ["29 0A 02 08 0E 00 00 DE AD 00 01 00 BC E0 11 05 00 00 01 01 40"])
        self.assertEqual(self.answers(DOA_READ),
                         ["29 0A " + RF_SB % SN1 + " AC E0 11 05 00 00 07 03 E2 " + DOA1])
        self.answers("11 00 BC E0 00 00 00 00 03 00 C0 11 0A")            # A_IndividualAddress_Write 1.1.10
        self.answers("11 00 AC E0 00 00 00 00 07 03 E0 00 00 BE EF 00 09")  # A_DomainAddress_Write
        devices = {d["sn"]: d for d in self.host.cmd("pm_devices")["devices"]}
        self.assertEqual((devices[SN1]["ia"], devices[SN1]["doa"]), (0x110A, "00 00 BE EF 00 09"))
        self.assertEqual((devices[SN2]["ia"], devices[SN2]["doa"]), (0x1106, DOA2))

    def test_serial_number_services_and_the_selective_read(self):
        self.host.cmd("pm_device", sn=SN1, ia="1.1.5", doa=DOA1, prog_mode=False)
        self.host.cmd("pm_device", sn=SN2, ia="1.1.6", doa=DOA2, prog_mode=False)
        self.assertEqual(self.answers("11 00 AC E0 00 00 00 00 07 03 EC " + SN2),
                         ["29 0A " + RF_SB % SN2 + " AC E0 11 06 00 00 0D 03 ED " + SN2 + " " + DOA2])
        self.answers("11 00 AC E0 00 00 00 00 0D 03 EE " + SN2 + " 00 00 BE EF 00 07")
        self.answers("11 00 AC E0 00 00 00 00 0D 03 DE " + SN2 + " 11 0B 00 00 00 00")
        selective = "11 00 AC E0 00 00 00 00 0E 03 E3 01 00 00 BE EF 00 02 00 00 BE EF 00 07"
        self.assertEqual(self.answers(selective),
                         ["29 0A " + RF_SB % SN2 + " AC E0 11 0B 00 00 07 03 E2 00 00 BE EF 00 07"])
        self.assertEqual(self.answers(selective.replace("E3 01", "E3 02")), [])


if __name__ == "__main__":
    unittest.main()
