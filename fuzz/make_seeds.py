#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus (fuzz/corpus/<target>/) from the
frames below: cEMI L_Data with and without KNX RF information, system
broadcasts, confirmations, local device management messages, localisation
reports, and FT1.2 frames of every kind, each whole and cut short. Run it after changing the
list; the files are kept in the tree."""
import hashlib
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def h(text):
    return bytes.fromhex(text.replace(" ", ""))


OWN_DOMAIN = "00 00 DE AD 00 01"
OTHER_DOMAIN = "00 00 0B AD 00 02"
SERIAL = "00 FA 01 02 03 04"

CEMI = {
    "ind_group_write": "29 00 BC E0 11 05 09 01 01 00 81",
    "ind_rf_own_domain": "29 0A 02 08 02 " + OWN_DOMAIN + " 00 BC E0 11 05 09 01 01 00 81",
    "ind_rf_other_domain": "29 0A 02 08 02 " + OTHER_DOMAIN + " 00 BC E0 11 05 09 01 01 00 82",
    "ind_rf_system_broadcast": "29 0A 02 08 02 " + SERIAL + " 00 AC E0 11 05 00 00 01 00 83",
    "ind_rf_two_blocks": "29 0D 03 01 55 02 08 02 " + OWN_DOMAIN + " 00 BC E0 11 05 09 01 01 00 81",
    "ind_rf_bad_length": "29 0A 02 07 02 " + OWN_DOMAIN + " BC E0 11 05 09 01 01 00 81",
    "ind_property_response": "29 00 B0 60 11 05 11 FE 0B 03 D6 00 0B 10 01 00 FA 01 02 03 04",
    "ind_extended": "29 00 3C E0 11 05 09 01 12 00 80" + " 01" * 17,
    "ind_truncated_tpdu": "29 0A 02 08 02 " + OTHER_DOMAIN + " 00 BC E0 11 05 09 01 05 00 87",
    "req_group_write": "11 00 BC E0 00 00 09 01 01 00 81",
    "req_rf": "11 0A 02 08 02 " + OWN_DOMAIN + " FF BC E0 00 00 09 01 01 00 81",
    "req_lone_code": "11",
    "con_positive": "2E 00 BC E0 11 FE 0A 01 01 00 81",
    "con_negative": "2E 00 BD E0 11 FE 0A 01 01 00 81",
    "prop_read_req": "FC 00 00 01 0B 10 01",
    "prop_read_con": "FB 00 00 01 0B 10 01 " + SERIAL,
    "prop_read_con_negative": "FB 00 00 01 52 00 01 07",
    "prop_write_req": "F6 00 08 01 34 10 01 00",
    "prop_write_con": "F5 00 08 01 34 10 01",
    "reset_req": "F1",
    "reset_ind": "F0",
}


def ft12_variable(control, cemi):
    data = bytes([control]) + cemi
    return bytes([0x68, len(data), len(data), 0x68]) + data + bytes([sum(data) & 0xFF, 0x16])


FT12 = {
    "ack": h("E5"),
    "host_reset": h("10 40 40 16"),
    "secondary_ack": h("10 00 00 16"),
    "reset_from_transceiver": h("10 C0 C0 16"),
    "garbage_then_frame": h("FF 00 13 68 05") + ft12_variable(0xF3, h(CEMI["ind_group_write"])),
    "bad_checksum": ft12_variable(0xF3, h(CEMI["ind_group_write"]))[:-2] + b"\x00\x16",
    "repeat": ft12_variable(0xF3, h(CEMI["ind_group_write"])) * 2,
}
for i, (name, cemi) in enumerate(sorted(CEMI.items())):
    FT12["frame_" + name] = ft12_variable(0xF3 if i % 2 == 0 else 0xD3, h(cemi))


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


for name, text in CEMI.items():
    b = h(text)
    write("cemi_frame_fuzzer", name, b)
    write("cemi_frame_fuzzer", name + "_cut", b[: max(1, len(b) // 2)])
    # flags (bit 0: a domain address is held), the held address, the message
    for flags, domain, tag in ((1, OWN_DOMAIN, "own"), (1, OTHER_DOMAIN, "other"), (0, OWN_DOMAIN, "none")):
        write("rf_domain_filter_fuzzer", name + "_" + tag, bytes([flags]) + h(domain) + b)
    write("rf_domain_filter_fuzzer", name + "_cut", bytes([1]) + h(OWN_DOMAIN) + b[: max(1, len(b) // 2)])
for name, b in FT12.items():
    # first octet: the chunk size the parser is fed in
    write("ft12_parser_fuzzer", name, bytes([0]) + b)
    write("ft12_parser_fuzzer", name + "_split", bytes([3]) + b)
    write("ft12_parser_fuzzer", name + "_cut", bytes([1]) + b[: max(1, len(b) - 3)])

# The receive handlers: every cEMI message above, localisation reports (A_NetworkParameter_Response
# of object type 18, property 61, three octets of test info) and their near misses, and system
# broadcasts of the sleep-mode controller's registered and listed devices.
REGISTERED = SERIAL
LISTED = "00 FA 01 02 03 05"
HANDLERS = dict(CEMI)
HANDLERS.update({
    "report": "29 00 BC E0 11 05 00 00 07 03 DB 00 12 3D 00 12 34",
    "report_rf": "29 0A 02 08 02 " + SERIAL + " 00 BC E0 11 05 00 00 07 03 DB 00 12 3D 00 12 34",
    "report_two_octets": "29 00 BC E0 11 05 00 00 06 03 DB 00 12 3D 12 34",
    "report_four_octets": "29 00 BC E0 11 05 00 00 08 03 DB 00 12 3D 00 12 34 56",
    "report_object_19": "29 00 BC E0 11 05 00 00 07 03 DB 00 13 3D 00 12 34",
    "report_as_read": "29 00 BC E0 11 05 00 00 07 03 DA 00 12 3D 00 12 34",
    "report_as_con": "2E 00 BC E0 11 05 00 00 07 03 DB 00 12 3D 00 12 34",
    "registered_heard": "29 0A 02 08 02 " + REGISTERED + " 00 AC E0 11 05 00 00 01 00 81",
    "registered_not_broadcast": "29 0A 02 08 02 " + REGISTERED + " 00 BC E0 11 05 00 00 01 00 81",
    "listed_heard": "29 0A 02 08 02 " + LISTED + " 00 AC E0 11 06 00 00 01 00 81",
    "listed_battery_weak": "29 0A 02 08 00 " + LISTED + " 00 AC E0 11 06 00 00 01 00 81",
})
for name, text in HANDLERS.items():
    b = h(text)
    write("receive_handlers_fuzzer", name, b)
    write("receive_handlers_fuzzer", name + "_cut", b[: max(1, len(b) // 2)])

# --- S-record image files for srec_reader_fuzzer ---------------------------------------
def srec(rtype, addr, data, addr_bytes, end="\n"):
    octets = bytes([addr_bytes + len(data) + 1]) + addr.to_bytes(addr_bytes, "big") + bytes(data)
    return "S%s%s%02X%s" % (rtype, octets.hex().upper(), ~sum(octets) & 0xFF, end)


def srec_run(rtype, addr, data, end="\n"):
    addr_bytes = int(rtype) + 1
    return "".join(srec(rtype, addr + i, data[i:i + 32], addr_bytes, end) for i in range(0, len(data), 32))


HEADER = "S00600004844521B\n"
PATTERN = bytes((i * 7 + 3) & 0xFF for i in range(300))
SREC = {
    "s1_one_area": HEADER + srec_run("1", 0, PATTERN[:100]) + srec("9", 0, b"", 2),
    "s2_two_areas": srec_run("2", 0x10000, PATTERN[:64]) + srec("8", 0, b"", 3)
    + srec_run("2", 0x30000, PATTERN[64:104]) + srec("8", 0, b"", 3),
    "s3_area_s7": srec_run("3", 0x08000000, PATTERN) + srec("7", 0, b"", 4),
    "crlf_longest_record": (HEADER + srec("1", 0, PATTERN[:123], 2) + srec("9", 0, b"", 2)).replace("\n", "\r\n"),
    "lower_case_no_last_line_end": (srec_run("1", 0x100, PATTERN[:40]) + srec("9", 0, b"", 2)).lower()
    .replace("s", "S")[:-1],
    "one_octet_areas": "".join(srec("1", i * 16, [i], 2) + srec("5" if i % 2 else "9", 0, b"", 2) for i in range(8)),
    "top_of_address_space": srec("3", 0xFFFFFFF0, PATTERN[:16], 4) + srec("7", 0, b"", 4),
    "checksum_error": srec("1", 0, PATTERN[:8], 2)[:-3] + "00\n" + srec("9", 0, b"", 2),
    "address_mismatch": srec("1", 0, PATTERN[:8], 2) + srec("1", 0x40, PATTERN[:8], 2) + srec("9", 0, b"", 2),
    "overlong_line": "S07E" + "0" * 253 + srec("1", 0, b"\xaa", 2) + srec("9", 0, b"", 2),
    "after_checksum": srec("1", 0, PATTERN[:8], 2, "FF\n") + srec("9", 0, b"", 2),
    "missing_termination": srec_run("1", 0, PATTERN[:40]),
}
for name, text in SREC.items():
    write("srec_reader_fuzzer", name, text.encode("ascii"))
