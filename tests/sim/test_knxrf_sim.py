"""The simulator's own tests: a hand-written FT1.2 host against it."""

import os
import select
import termios
import time
import unittest

from host import ACK_TIMEOUT, Host, h, x


def var(ctrl, cemi):
    """A variable frame with its checksum, for expected octets."""
    cemi = h(cemi)
    ln = len(cemi) + 1
    return bytes([0x68, ln, ln, 0x68, ctrl]) + cemi + bytes([(ctrl + sum(cemi)) & 0xFF, 0x16])


GROUP_WRITE = "11 00 BC E0 00 00 09 01 01 00 81"   # L_Data.req, GroupValue_Write 1 to 1/1/1


class SimTestCase(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.close)

    def start(self):
        """Resets the link the way the library does at open."""
        self.host.reset()
        self.assertEqual(self.host.read_unit(), b"\xE5")


class ControlTest(SimTestCase):
    def test_malformed_and_unknown_commands_get_an_error_line(self):
        for line, text in [("not json", "malformed command"), ("[1,2]", "malformed command"),
                           ('{"id":7}', "missing \"cmd\""), ('{"cmd":"nope","id":3}', "unknown command: nope"),
                           ('{"cmd":"set_prop","value":"00"}', "missing field"),
                           ('{"cmd":"set_prop","pid":11,"value":"0"}', "odd number of hex digits"),
                           ('{"cmd":"inject","apci":128,"rf":"strong"}', "bad command"),
                           ('{"cmd":"device","ia":"1.1.5","memory":[1]}', "bad command")]:
            with self.subTest(line=line):
                reply = self.host.raw_cmd(line)
                self.assertFalse(reply["ok"])
                self.assertIn(text, reply["error"])
        self.assertEqual(self.host.raw_cmd('{"cmd":"ping","id":9}')["id"], 9)

    def test_wait_times_out_with_an_error(self):
        reply = self.host.raw_cmd('{"cmd":"wait","dir":"host","kind":"data","timeout":0.05}')
        self.assertFalse(reply["ok"])
        self.assertIn("timeout", reply["error"])

    def test_termios_shows_the_line_settings_of_the_host(self):
        attrs = termios.tcgetattr(self.host.fd)
        attrs[2] = (attrs[2] & ~(termios.CSIZE | termios.PARODD)) | termios.CS8 | termios.PARENB | termios.CSTOPB
        attrs[4] = attrs[5] = termios.B19200
        termios.tcsetattr(self.host.fd, termios.TCSANOW, attrs)
        t = self.host.cmd("termios")
        # a pty keeps speed and stop bits; it forces CS8 and clears the parity enable
        self.assertEqual((t["ispeed"], t["ospeed"], t["data_bits"], t["stop_bits"], t["raw"]),
                         (19200, 19200, 8, 2, True))

    def test_exits_when_stdin_closes(self):
        self.host.proc.stdin.close()
        self.assertEqual(self.host.proc.wait(5), 0)


class Ft12Test(SimTestCase):
    def test_reset_is_acknowledged_and_recorded(self):
        self.start()
        recs = self.host.cmd("frames")["frames"]
        self.assertEqual([(r["dir"], r["kind"], r["bytes"]) for r in recs],
                         [("host", "fixed", "10 40 40 16"), ("sim", "ack", "E5")])

    def test_data_frame_acknowledged_then_confirmed_with_exact_octets(self):
        self.start()
        sent = self.host.send(GROUP_WRITE)
        self.assertEqual(self.host.read_unit(), b"\xE5")
        self.assertEqual(x(self.host.read_frame()), "68 0C 0C 68 F3 2E 00 BC E0 00 00 09 01 01 00 81 49 16")
        rec = self.host.cmd("wait", dir="host", kind="data")["frames"][0]
        self.assertEqual((rec["bytes"], rec["cemi"], rec["ctrl"], rec["repeat"]),
                         (x(sent), GROUP_WRITE, 0x73, False))

    def test_repeat_detected_by_frame_count_bit_and_content(self):
        self.start()
        frame = self.host.send(GROUP_WRITE)
        self.host.read_frame()                      # the confirmation
        self.host.write(frame)                      # same FCB, same content: a repeat
        self.assertEqual(self.host.read_unit(), b"\xE5")
        self.host.send(GROUP_WRITE)                 # toggled FCB, same content: new
        self.assertEqual(self.host.read_unit(), b"\xE5")
        self.assertEqual(self.host.read_frame()[4], 0xD3)
        recs = self.host.cmd("frames", dir="host", kind="data")["frames"]
        self.assertEqual([(r["ctrl"], r["repeat"]) for r in recs], [(0x73, False), (0x73, True), (0x53, False)])
        cons = self.host.cmd("frames", dir="sim", kind="data", match="2E")["frames"]
        self.assertEqual(len(cons), 2)
        self.assertEqual(self.host.cmd("errors")["errors"], [])

    def test_broken_frames_are_not_acknowledged_and_the_next_frame_is_found(self):
        self.start()
        good = var(0x73, GROUP_WRITE)
        bad_sum = bytearray(var(0x73, GROUP_WRITE))
        bad_sum[-2] ^= 0xFF
        # garbage, a frame with a wrong checksum, then a good frame in two writes
        self.host.write(b"\x00\x42" + bytes(bad_sum) + good[:7])
        self.host.write(good[7:])
        self.assertEqual(self.host.read_unit(), b"\xE5")
        self.assertEqual(self.host.read_frame()[5], 0x2E)
        self.assertIsNone(self.host.read_unit(timeout=0.2))
        kinds = [r["kind"] for r in self.host.cmd("frames", dir="host")["frames"]]
        self.assertEqual(kinds[1:4], ["garbage", "bad", "data"])

    def test_own_frames_alternate_and_are_sent_again_without_acknowledgement(self):
        self.host.cmd("config", ack_timeout=0.5)
        self.start()
        self.host.cmd("inject", cemi="F0")
        self.host.cmd("inject", cemi="F0")
        first = self.host.read_frame(ack=False)
        # the repetition and the next frame wait long enough for a late E5
        self.host.cmd("config", ack_timeout=ACK_TIMEOUT)
        again = self.host.read_frame(timeout=2 * ACK_TIMEOUT, ack=True)
        second = self.host.read_frame(ack=True)
        self.assertEqual([x(first), x(again), x(second)],
                         ["68 02 02 68 F3 F0 E3 16", "68 02 02 68 F3 F0 E3 16", "68 02 02 68 D3 F0 C3 16"])
        recs = self.host.cmd("frames", dir="sim", kind="data")["frames"]
        self.assertEqual([r["attempt"] for r in recs], [1, 2, 1])

    def test_gives_up_after_four_tries(self):
        self.host.cmd("config", ack_timeout=0.05)
        self.start()
        self.host.cmd("inject", cemi="F0")
        frames = [self.host.read_frame(ack=False) for _ in range(4)]
        self.assertTrue(all(f is not None for f in frames))
        self.assertIsNone(self.host.read_frame(timeout=0.3, ack=False))
        deadline = time.monotonic() + 5.0
        while not self.host.cmd("errors")["errors"] and time.monotonic() < deadline:
            time.sleep(0.02)                        # the last wait may still run
        self.assertIn("no acknowledgement", self.host.cmd("errors")["errors"][0]["error"])

    def test_withheld_acknowledgement(self):
        self.start()
        self.host.cmd("withhold_ack", count=2)
        frame = self.host.send(GROUP_WRITE)
        self.assertIsNone(self.host.read_unit(timeout=0.2))
        self.host.write(frame)
        self.assertIsNone(self.host.read_unit(timeout=0.2))
        self.host.write(frame)                      # third try: acknowledged, processed once
        self.assertEqual(self.host.read_unit(), b"\xE5")
        self.assertEqual(self.host.read_frame()[5], 0x2E)
        recs = self.host.cmd("frames", dir="host", kind="data")["frames"]
        self.assertEqual([r["acked"] for r in recs], [False, False, True])

    def test_transceiver_reset_rearms_both_frame_count_bits(self):
        self.start()
        self.host.cmd("inject", cemi="F0")
        self.assertEqual(self.host.read_frame()[4], 0xF3)
        self.host.cmd("reset")
        self.assertEqual(self.host.read_unit(), h("10 40 40 16"))
        self.host.write(b"\xE5")
        self.host.cmd("inject", cemi="F0")
        self.assertEqual(self.host.read_frame()[4], 0xF3)

    def test_split_garbage_and_bad_checksum_injection(self):
        self.start()
        self.host.cmd("inject", cemi="F0", split=[1, 3, 1], gap=0.01)
        self.assertEqual(x(self.host.read_frame()), "68 02 02 68 F3 F0 E3 16")
        self.host.cmd("inject", cemi="F0", garbage="00 FF", bad_checksum=True)
        self.assertEqual(x(self.host.read_unit()), "00 FF")
        self.assertEqual(x(self.host.read_unit()), "68 02 02 68 D3 F0 C4 16")
        self.host.cmd("raw", bytes="68 05 05", chunks=[1, 2])
        self.assertIn("68 05 05", x(self.host.read_unit(timeout=0.3) or self.host.buf))

    def test_close_line_hangs_up_the_host(self):
        self.start()
        self.host.cmd("close_line")
        r, _, _ = select.select([self.host.fd], [], [], 2.0)
        self.assertTrue(r)
        with self.assertRaises(OSError):
            if not os.read(self.host.fd, 16):
                raise OSError("end of file")
        self.assertFalse(self.host.raw_cmd('{"cmd":"termios"}')["ok"])
        reopened = self.host.cmd("reopen")["slave"]
        os.close(self.host.fd)
        self.host.slave = reopened
        self.host.open()
        self.start()


class DeviceManagementTest(SimTestCase):
    def exchange(self, request):
        self.host.send(request)
        return x(self.host.read_frame()[5:-2])

    def test_property_table_answers(self):
        self.start()
        cases = [
            ("FC 00 00 01 0B 10 01", "FB 00 00 01 0B 10 01 00 FA 01 02 03 04"),  # serial number
            ("FC 00 00 01 39 10 01", "FB 00 00 01 39 10 01 11"),                 # subnet address
            ("FC 00 00 01 3A 10 01", "FB 00 00 01 3A 10 01 FE"),                 # device address
            ("FC 00 00 01 52 10 01", "FB 00 00 01 52 10 01 00 00 DE AD 00 01"),  # RF domain address
            ("FC 00 00 01 53 10 01", "FB 00 00 01 53 10 01 20 10"),              # mask version
            ("FC 00 08 01 33 10 01", "FB 00 08 01 33 10 01 00 10"),              # medium type RF
            ("FC 00 08 01 34 10 01", "FB 00 08 01 34 10 01 00"),                 # communication mode
            ("FC 00 08 01 34 10 00", "FB 00 08 01 34 10 00 00 01"),              # element count
            ("FC 00 00 01 46 10 01", "FB 00 00 01 46 00 01 07"),                 # no PID 70: void
            ("FC 00 00 01 0B 10 02", "FB 00 00 01 0B 00 02 09"),                 # index out of range
            ("F6 00 08 01 34 10 01 01", "F5 00 08 01 34 10 01"),                 # write comm mode
            ("FC 00 08 01 34 10 01", "FB 00 08 01 34 10 01 01"),                 # read back
            ("F6 00 00 01 53 10 01 00 00", "F5 00 00 01 53 00 01 05"),           # read only
            ("F6 00 00 01 0B 10 01 01", "F5 00 00 01 0B 00 01 08"),              # wrong length
            ("F1", "F0"),                                                        # reset
        ]
        for request, answer in cases:
            with self.subTest(request=request):
                self.assertEqual(self.exchange(request), answer)
        self.assertEqual(self.host.cmd("get_prop", iot=8, pid=52)["value"], "01")

    def test_configured_values_and_failures(self):
        self.start()
        self.host.cmd("set_prop", pid=82, value="00 00 11 22 33 44")
        self.host.cmd("set_prop", pid=70, value="00 00 AA BB CC DD")
        self.assertEqual(self.exchange("FC 00 00 01 52 10 01"), "FB 00 00 01 52 10 01 00 00 11 22 33 44")
        self.assertEqual(self.exchange("FC 00 00 01 46 10 01"), "FB 00 00 01 46 10 01 00 00 AA BB CC DD")
        self.host.cmd("del_prop", pid=82)
        self.assertEqual(self.exchange("FC 00 00 01 52 10 01"), "FB 00 00 01 52 00 01 07")

        self.host.cmd("fail_prop", pid=11, op="read", mode="negative", error=4, count=1)
        self.assertEqual(self.exchange("FC 00 00 01 0B 10 01"), "FB 00 00 01 0B 00 01 04")
        self.assertEqual(self.exchange("FC 00 00 01 0B 10 01"), "FB 00 00 01 0B 10 01 00 FA 01 02 03 04")

        self.host.cmd("fail_prop", iot=8, pid=52, op="write", mode="ignore")
        self.assertEqual(self.exchange("F6 00 08 01 34 10 01 02"), "F5 00 08 01 34 10 01")
        self.assertEqual(self.exchange("FC 00 08 01 34 10 01"), "FB 00 08 01 34 10 01 00")

        self.host.cmd("fail_prop", pid=57, op="read", mode="silent")
        self.host.send("FC 00 00 01 39 10 01")
        self.assertEqual(self.host.read_unit(), b"\xE5")
        self.assertIsNone(self.host.read_frame(timeout=0.3))
        self.host.cmd("fail_prop", pid=57, op="read", mode="off")
        self.assertEqual(self.exchange("FC 00 00 01 39 10 01"), "FB 00 00 01 39 10 01 11")


class LDataTest(SimTestCase):
    def test_confirmation_modes(self):
        self.start()
        # per telegram, in order: negative, none, delayed, then the default
        self.host.cmd("ldata_con", mode="negative")
        self.host.cmd("ldata_con", mode="none")
        self.host.cmd("ldata_con", mode="delayed", delay=0.5)
        for value in (0x81, 0x82, 0x83, 0x84):
            self.host.send("11 00 BC E0 00 00 09 01 01 00 %02X" % value)
        cons = [x(self.host.read_frame()[5:-2]) for _ in range(3)]
        self.assertEqual(cons, ["2E 00 BD E0 00 00 09 01 01 00 81",    # negative: confirm bit set
                                "2E 00 BC E0 00 00 09 01 01 00 84",    # default positive
                                "2E 00 BC E0 00 00 09 01 01 00 83"])   # delayed, so last
        self.assertIsNone(self.host.read_frame(timeout=0.3))           # none for the second
        con = self.host.cmd("frames", match="2E .. .. .. .. .. .. .. .. .. 83", kind="data")["frames"][0]
        req = self.host.cmd("frames", match="11 .. .. .. .. .. .. .. .. .. 83", kind="data")["frames"][0]
        self.assertGreaterEqual(con["t"] - req["t"], 0.5)

    def test_default_mode_and_matching_rule(self):
        self.start()
        self.host.cmd("ldata_con", mode="negative", default=True)
        self.host.cmd("ldata_con", mode="positive", match="11 00 .. .. .. .. 09 02", count=None)
        self.host.send("11 00 BC E0 00 00 09 02 01 00 80")
        self.assertEqual(self.host.read_frame()[7], 0xBC)
        self.host.send(GROUP_WRITE)
        self.assertEqual(self.host.read_frame()[7], 0xBD)
        self.host.send("11 00 BC E0 00 00 09 02 01 00 81")
        self.assertEqual(self.host.read_frame()[7], 0xBC)


class InjectionTest(SimTestCase):
    def test_structured_injection_with_and_without_rf_information(self):
        self.start()
        cases = [
            (dict(src="1.1.5", dst="1/1/1", group=True, apci=0x080, data="", ctrl1=0xBC),
             "29 00 BC E0 11 05 09 01 01 00 80"),
            (dict(src=0x1105, dst=0x11FE, apci=0x3D6, data="01 0B 10 01 00 FA",
                  rf=dict(signal=3, rf_signal=1, battery_ok=True, lfn=7)),
             "29 0A 02 08 1E 00 00 DE AD 00 01 07 BC 60 11 05 11 FE 07 03 D6 01 0B 10 01 00 FA"),
            (dict(src=0x1105, dst=0x0000, group=True, system_broadcast=True, apci=0x3E1,
                  sn="00 FA 55 66 77 88", rf=dict(info=0x01, lfn=2)),
             "29 0A 02 08 01 00 FA 55 66 77 88 02 AC E0 11 05 00 00 01 03 E1"),
            (dict(cemi="29 00 BC E0 11 05 09 01 01 00 81"), "29 00 BC E0 11 05 09 01 01 00 81"),
        ]
        for fields, cemi in cases:
            with self.subTest(cemi=cemi):
                self.assertEqual(self.host.cmd("inject", **fields)["cemi"], cemi)
                self.assertEqual(x(self.host.read_frame()[5:-2]), cemi)

    def test_many_copies_arrive_in_order(self):
        self.start()
        self.host.cmd("inject", cemi="29 00 BC E0 11 05 09 01 01 00 81", count=500)
        ctrls = [self.host.read_frame()[4] for _ in range(500)]
        self.assertEqual(ctrls, [0xF3, 0xD3] * 250)
        self.host.cmd("flush", timeout=5)
        self.assertEqual(len(self.host.cmd("frames", dir="sim", kind="data")["frames"]), 500)

    def test_burst_sends_back_to_back_without_waiting_for_acknowledgements(self):
        self.start()
        self.host.cmd("inject", cemi="29 00 BC E0 11 05 09 01 01 00 81", count=300, burst=True)
        ctrls = [self.host.read_frame(ack=False)[4] for _ in range(300)]
        self.assertEqual(ctrls, [0xF3, 0xD3] * 150)
        self.host.cmd("flush", timeout=5)
        self.assertEqual([r["attempt"] for r in self.host.cmd("frames", dir="sim", kind="data")["frames"]],
                         [1] * 300)


if __name__ == "__main__":
    unittest.main()
