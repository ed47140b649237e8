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
