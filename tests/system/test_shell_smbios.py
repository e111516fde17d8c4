"""smbiosview, judged by dmidecode on the same memory."""

import re
import struct
import subprocess

import pytest
from harness.status import ABORTED_BY_USER, INVALID_PARAMETER

SYSTEM = ["-smbios", "type=1,manufacturer=Acme,serial=S123%N"]


def dmidecode(machine, output, path):
    """Decodes the table that `output` points to, behind a 64-bit entry point of our making."""
    address = int(re.search(r"Table Address: +0x(\w+)", output)[1], 16)
    size = int(re.search(r"Table (?:Length|Max Size): +(\d+)", output)[1])
    entry = bytearray(b"_SM3_\0\x18\3\0\0\1\0" + size.to_bytes(4, "little") + (32).to_bytes(8, "little"))
    entry[5] = -sum(entry) % 256
    path.write_bytes(entry.ljust(32, b"\0") + machine.read_memory(address, size))
    return subprocess.run(["/usr/sbin/dmidecode", "--from-dump", path], check=True, capture_output=True, text=True).stdout


@pytest.mark.parametrize("bits, anchor", [(32, "_SM_"), (64, "_SM3_")])
def test_every_structure_is_shown(shell, tmp_path, bits, anchor):
    session = shell(arguments=[*SYSTEM, "-machine", f"smbios-entry-point-type={bits}"])
    ours = session.run("smbiosview")
    theirs = dmidecode(session.machine, ours, tmp_path / "dump")

    found = re.findall(r"(?ms)^Type=(\d+),.*?^Length: (\d+)\nHandle: (\d+)$", ours)
    wanted = re.findall(r"Handle 0x(\w+), DMI type (\d+), (\d+) bytes", theirs)
    assert found == [(kind, length, str(int(handle, 16))) for handle, kind, length in wanted]
    assert f"Anchor String:        {anchor}\n" in ours
    assert "Manufacturer: Acme\n" in ours and "SerialNumber: S123%N\n" in ours
    for label in ("Socket Designation", "Form Factor"):
        value = re.search(f"{label}: (.*)", theirs)[1]
        assert re.search(f"{label}: +{value}\n", ours)
    assert "Undefined Value" not in ours

    assert session.run("smbiosview -s").count("Index=") == len(wanted)
    assert re.findall(r"Type=(\d+),", session.run("smbiosview -t 17")) == ["17"]
    assert re.findall(r"Type=(\d+),", session.run("smbiosview -h 0x100")) == ["1"]
    session.check([
        ("smbiosview -t 1 -a", re.compile("Too many"), INVALID_PARAMETER),
        ("smbiosview -h", ..., INVALID_PARAMETER),
    ])


def oem_strings(handle):
    """A type-11 structure with one long string."""
    return struct.pack("<BBHB", 11, 5, handle, 1) + b"OEM %04X " % handle + b"x" * 200 + b"\0\0"


# A log behind I/O ports (access method 0), which smbiosview does not read, of one event type.
EVENT_LOG = (
    struct.pack("<BBH", 15, 25, 0x0F00)
    + struct.pack("<HHHBBIIB", 0x40, 0, 0x10, 0, 1, 0, 0, 1)
    + bytes([1, 2, 1, 0, 0, 0])
)


def test_structures_of_a_file_are_shown_to_a_redirection_and_a_break_stops_them(shell, tmp_path):
    handles = range(0x1000, 0x1000 + 600)
    blob = tmp_path / "structures.bin"
    blob.write_bytes(EVENT_LOG + b"".join(oem_strings(handle) for handle in handles))
    session = shell(arguments=["-smbios", f"file={blob}", "-machine", "smbios-entry-point-type=64"])

    session.check([("smbiosview -t 15 >a out.txt", "", 0)])
    saved = session.disk.read("out.txt").decode()
    for text in ("Access method: Indexed I/O: 1 8-bit index port, 1 8-bit data port\r\n",
                 "Log Type:  Single-bit ECC memory error\r\n", "Access Method 0 has not supported\r\n"):
        assert text in saved
    assert session.run("smbiosview -s").count("Type=011") == len(handles)

    machine = session.machine
    machine.send_line("smbiosview -t 11")
    machine.expect(f"Type=11, Handle=0x{handles[1]:X}")
    machine.send("\x03")
    shown = machine.expect_prompt()
    assert f"Handle=0x{handles[-1]:X}" not in shown
    assert session.last_error() == ABORTED_BY_USER
