"""The recorded cEMI frames written as a pcap that tshark dissects cleanly."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from host import Host


class PcapTest(unittest.TestCase):
    def test_recorded_run_dissects_without_malformed_frames_or_expert_errors(self):
        tshark = shutil.which("tshark")
        self.assertIsNotNone(tshark, "tshark is needed (scripts/install-deps.sh installs it)")
        host = Host()
        self.addCleanup(host.close)
        host.reset()
        host.read_unit()
        host.cmd("device", ia="1.1.5", sn="00 FA 10 00 00 05", mask="20 10",
                 properties={"0/11": "00 FA 10 00 00 05", "0/12": "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"},
                 memory={"0x0100": "AB CD"})
        host.cmd("fail_prop", pid=57, op="read", mode="negative", error=7, count=1)
        host.cmd("ldata_con", mode="negative")
        requests = [
            "FC 00 00 01 39 10 01",                             # negative M_PropRead.con
            "FC 00 00 01 0B 10 01",                             # M_PropRead.con with data
            "F6 00 08 01 34 10 01 00",                          # M_PropWrite.con
            "11 00 BC E0 00 00 09 01 01 00 81",                 # negative L_Data.con
            "11 00 BC 60 00 00 11 05 05 03 D5 00 0B 10 01",     # property read, answered
            "11 00 BC 60 00 00 11 05 05 03 D5 00 0C 10 01",     # extended answer (16 data octets)
            "11 00 BC 60 00 00 11 05 03 02 02 01 00",           # memory read, answered
            "11 00 BC 60 00 00 11 05 01 03 00",                 # descriptor read, answered
            "F1",                                               # M_Reset.req / .ind
        ]
        for req in requests:
            host.send(req)
            while host.read_frame(timeout=0.1) is not None:   # acknowledge every answer
                pass
        host.cmd("inject", src="1.1.6", dst=0, group=True, system_broadcast=True, apci=0x3E1,
                 sn="00 FA 10 00 00 06", rf=dict(signal=1, lfn=3))
        host.read_frame()
        host.cmd("flush", timeout=5)

        path = os.path.join(tempfile.mkdtemp(prefix="knxrf_sim_"), "run.pcap")
        self.addCleanup(shutil.rmtree, os.path.dirname(path))
        count = host.cmd("pcap", path=path)["frames"]
        out = subprocess.run([tshark, "-r", path, "-V"], capture_output=True, text=True, timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        text = out.stdout
        self.assertNotIn("Malformed", text)
        expert = re.search(r".*Expert Info \((Error|Warning).*", text)
        self.assertIsNone(expert, expert and expert.group(0))
        self.assertEqual(len(re.findall(r"^cEMI ", text, re.M)), count)
        for service in ("M_PropRead.con", "M_PropWrite.con", "M_Reset.ind", "L_Data.con", "L_Data.ind",
                        "PropValueResp", "MemResp", "DevDescrResp", "RF Medium Info", "Frame Type: Extended",
                        "Broadcast Type: System", "Confirmation Error: Yes"):
            self.assertIn(service, text, "tshark did not show " + service)


if __name__ == "__main__":
    unittest.main()
