"""The Debug1 commands that look at memory, devices and files."""

import random
import re
import struct
import uuid

import pytest

from harness import Image
from harness.status import ABORTED_BY_USER, DEVICE_ERROR, INVALID_PARAMETER, NOT_EQUAL, NOT_FOUND, VOLUME_FULL


def dumped(output):
    """The bytes of the hexadecimal dumps in a command's output."""
    rows = re.findall(r"^  [0-9A-F]{8}: (.{48})", output, re.MULTILINE)
    return bytes.fromhex("".join(rows).replace("-", " "))


def test_setsize_creates_cuts_and_extends(shell):
    session = shell({"long": "abcdef", "short": "a"})
    session.check([
        ("setsize 3 new long short", re.compile("(Size changed on '\\w+'.\n){3}"), 0),
        ("setsize x long", "setsize: A valid size must be specified\n", INVALID_PARAMETER),
        ("setsize 0x7FFFFFFF long", "setsize: The volume is full\n", VOLUME_FULL),
    ])  # fmt: skip
    sizes = [session.disk.read(name) for name in ("new", "long", "short")]
    assert sizes == [bytes(3), b"abc", b"a\0\0"]


def test_memmap_rows_add_up_to_its_totals(shell):
    session = shell()
    output = session.run("memmap")
    rows = re.findall(r"^(\w+) +\w{16}-\w{16} (\w{16})", output, re.MULTILINE)
    totals = re.findall(r"^  (\w+) *: +([\d,]+) Pages", output, re.MULTILINE)
    assert len(totals) == 15
    for name, pages in totals:
        assert int(pages.replace(",", "")) == sum(int(n, 16) for kind, n in rows if kind == name)
    size = 4096 * sum(int(n, 16) for kind, n in rows if kind not in ("Reserved", "MMIO"))
    assert f"({size:,} Bytes)" in output.splitlines()[-1]
    summary = re.compile(f'MemoryMapSummary,"{size}",("\\d+",){{15}} "0"\n')
    session.check([("memmap -sfo", summary, 0)])


def test_dblk_shows_the_disk(shell):
    session = shell()
    output = session.run("dblk blk0 0 20")
    assert dumped(output) == session.disk.path.read_bytes()[:8192]
    session.check([
        ("dblk blk0 zz", "dblk: Invalid argument - 'zz'\n" * 2, INVALID_PARAMETER),
        ("dblk blk0 1 0", "dblk: Invalid argument - '0'\n", INVALID_PARAMETER),
        ("dblk blk0 FFFFFFFF", "dblk: Read file error - 'BlockIo'\n", DEVICE_ERROR),
    ])  # fmt: skip


def test_console_and_serial_modes(shell):
    session = shell()
    port = session.run("sermode").split("(")[0]
    session.check([
        ("mode", re.compile(r"Col +80 Row +25  \*"), 0),
        ("mode 81 25", "mode: No matching mode found to set\n", INVALID_PARAMETER),
        ("mode 100 31", "", 0),
        ("mode", re.compile(r"Col +80 Row +25   \n.*\n  Col +100 Row +31  \*\n")),
        ("mode 80 25", "", 0),
        (f"sermode {port} 9600 e 8 2", re.compile("Mode set on handle"), 0),
        (f"sermode {port} 9600 ee 8 1", "sermode: Invalid argument - 'ee'\n", INVALID_PARAMETER),
        (f"sermode {port}", re.compile(r" - \(9600, E, 8, 2\)\n"), 0),
        ("sermode 1", re.compile("No serial port or specified"), NOT_FOUND),
        ("sermode 1 9600 n 8 1", re.compile("01 is not a serial device"), INVALID_PARAMETER),
    ])  # fmt: skip


def test_comp_shows_differences(shell):
    files = {"a": "ABCDEFGH", "b": "AB%NEFGH", "zeros": "ABCDEFGH\0\0", "empty": ""}
    session = shell({**files, "c": b"a-" * 256, "d": b"b-" * 256})
    sides = r"Difference # 1:\nFile1: .*\n  {0}: {1}\nFile2: .*\n  {0}: {2}\n\[difference"
    changed = sides.format("00000003", r"43 44 45 46    \*CDEF\*", r"25 4E 45 46    \*%NEF\*")
    longer = sides.format("00000009", r"<EOF>    \*\*", r"00 00 <EOF>    \*\.\.\*")
    session.check([
        ("comp a a", "[no differences encountered]\n", 0),
        ("comp empty empty", "[no differences encountered]\n", 0),
        ("comp a b", re.compile(changed), NOT_EQUAL),
        ("comp a zeros", re.compile(longer), NOT_EQUAL),
        ("comp c d -n all", re.compile(r"# ?256:\n(.*\n){4}\[difference"), NOT_EQUAL),
        ("comp c d", re.compile(r"# ?10:\n(.*\n){4}\[difference"), NOT_EQUAL),
        ("comp a b -n 0", "comp: Bad value - '0' for flag - '-n'\n", INVALID_PARAMETER),
        ("comp x y", "comp: File not found - 'x'\ncomp: File not found - 'y'\n", NOT_FOUND),
    ])  # fmt: skip


def test_comp_finds_the_last_byte_of_large_files(shell, fat_disk):
    size = 16 << 20
    disks = [fat_disk({"big": bytes(size - 1) + last}) for last in (b"a", b"b")]
    shell(disks=disks).check([("comp fs1:big fs2:big", re.compile("  01000000: 61"), NOT_EQUAL)])


FAT16_ENTRY, FAT16_LAST_CLUSTER = 2, b"\xff\xff"


def break_chain(disk, name):
    """Ends the file's chain of clusters after the first, so that it cannot be read whole."""
    first = int(re.search(rb"<(\d+)", disk.mtools("mshowfat", f"::/{name}"))[1])
    layout = disk.layout()
    for copy in range(layout.fats):
        disk.write_volume(layout.fat(copy) + FAT16_ENTRY * first, FAT16_LAST_CLUSTER)


def test_unreadable_input_and_a_full_disk_change_nothing(shell, fat_disk):
    contents = bytes(range(256)) * 256
    broken = fat_disk({"in": contents, "same": contents, "out": "old"}, fat=16)
    break_chain(broken, "in")
    full = fat_disk({"out": "old"}, size_mib=1)
    session = shell({"random": random.Random(1).randbytes(1 << 20)}, disks=[broken, full])
    session.check([
        ("fs1:", "", 0),
        ("comp in same", "comp: Read file error - 'in'\n", DEVICE_ERROR),
        ("eficompress in out", "eficompress: Read file error - 'in'\n", DEVICE_ERROR),
        ("loadpcirom in same -nc", re.compile("^loadpcirom: Read file error - 'FS1:.in'\n.*same"),
         NOT_FOUND),
        ("eficompress fs0:random fs2:out", "eficompress: Write file error - 'fs2:out'\n",
         DEVICE_ERROR),
    ])  # fmt: skip
    assert broken.read("out") == full.read("out") == b"old"


def test_mm_writes_what_dmem_and_the_monitor_see(shell):
    session = shell()
    machine = session.machine
    page = 0x4000000
    session.check([(f"mm {page:X} 1122334455667788 -w 8", "", 0)])
    written = struct.pack("<Q", 0x1122334455667788)
    assert dumped(session.run(f"mem {page:X} 8")) == machine.read_memory(page, 8) == written

    # No root bridge claims plain memory, so this goes through the CPU I/O protocol.
    session.check([(f"mm {page + 8:X} 99AABBCC -mmio -w 4", "", 0)])
    assert machine.read_memory(page + 8, 4) == struct.pack("<I", 0x99AABBCC)

    machine.send_line(f"mm {page:X}")
    for shown, answer in [("88", "100"), ("88", "AB"), ("77", ""), ("66", "q")]:
        machine.expect(f": 0x{shown} > ")
        machine.send_line(answer)
    machine.expect_prompt()
    machine.send_line(f"mm {page:X}")
    machine.expect(": 0xAB > ")
    machine.send("5", "\x03")
    machine.expect_prompt()
    assert session.last_error() == ABORTED_BY_USER
    assert machine.read_memory(page, 8) == b"\xab" + written[1:]

    # A walk that leaves the space names the address that it reached.
    machine.send_line("mm 0xFFFF -io")
    machine.expect(": 0x")
    machine.send_line("")
    machine.expect("mm: Invalid argument - '10000'\n")
    machine.expect_prompt()


@pytest.mark.parametrize(
    "cpu, unmapped",
    [
        ("qemu64", None),
        ("qemu64,pdpe1gb=on,phys-bits=48", None),
        ("qemu64,pdpe1gb=off,phys-bits=46", 2 << 40),
    ],
)
def test_memory_beyond_the_ram_reads_what_the_bus_gives(shell, cpu, unmapped):
    """The page tables map the processor's width in 1 GiB pages. Without those they stop at 1 TiB,
    so that they fit in the smallest machine, and an address beyond is refused as one beyond the
    processor's width is."""
    session = shell(memory=64, arguments=["-cpu", cpu])
    far = 64 << 30
    bus = session.machine.read_memory(far, 16)
    assert dumped(session.run(f"dmem {far:X} 10")) == bus
    word = struct.unpack_from("<I", bus)[0]
    session.check([(f"mm {far:X} -w 4 -n", f"MEM  0x{far:016X} : 0x{word:08X}\n", 0)])
    if unmapped:
        session.check([
            (line, f"{line.split()[0]}: Invalid argument - '{unmapped:X}'\n", INVALID_PARAMETER)
            for line in (f"dmem {unmapped:X} 10", f"mm {unmapped:X} -mmio -w 4 -n")
        ])


def test_mm_reaches_devices_and_refuses_what_is_not_there(shell):
    no_address = re.compile("is not a valid PCI/PCIE address")
    shell({"id.nsh": "@mm 0 -pcie -w 2"}).check([
        ("mm 0 -pci -w 4 -n", "PCI  0x0000000000000000 : 0x29C08086\n", 0),
        ("id.nsh", "0x8086\n"),
        ("mm 3FF 5A -io", "", 0),
        ("mm 3FF -io -n", "IO  0x00000000000003FF : 0x5A\n"),
        ("mm FED00000 -mmio -w 4 -n", re.compile("MMIO .* : 0x8086")),
        ("mm 200000 -pci -n", no_address, INVALID_PARAMETER),
        ("mm 100000000 -pci -n", no_address, INVALID_PARAMETER),
        ("mm 10000 -io -n", "mm: Invalid argument - '10000'\n", INVALID_PARAMETER),
        ("mm 1 -w 2", re.compile("is not aligned"), INVALID_PARAMETER),
        ("mm 0 100", "mm: Invalid argument - '100'\n", INVALID_PARAMETER),
    ])  # fmt: skip


def test_addresses_that_nothing_answers_are_refused_before_they_are_touched(shell):
    session = shell()
    machine = session.machine
    cpu = machine.qmp("query-cpus-fast")[0]["qom-path"]
    end = 1 << machine.qmp("qom-get", path=cpu, property="phys-bits")
    unreachable = [
        ("dmem 800000000000 10", "800000000000"),  # not canonical
        ("dmem FFFFFFFFFFFFFFF0 20", "FFFFFFFFFFFFFFF0"),  # wraps past the top
        (f"dmem {end:X} 1 -mmio", f"{end:X}"),
        (f"dmem {end - 0x10:X} 11", "11"),
        ("dmem 1000 FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"),
        ("mm FFFFFFFFFFFF0000 -w 4 -n", "FFFFFFFFFFFF0000"),
        (f"mm {end:X} -mmio -w 8 -n", f"{end:X}"),
    ]
    session.check([
        (line, f"{line.split()[0]}: Invalid argument - '{named}'\n", INVALID_PARAMETER)
        for line, named in unreachable
    ])
    # Neither plain memory nor what lies above the root bridge's windows is behind it.
    bridge_failed = "dmem: Problem accessing the data using Protocol - PciRootBridgeIo\n"
    session.check([
        ("dmem -mmio 1000000000 10", bridge_failed, NOT_FOUND),
        ("dmem -mmio 4000000 10", bridge_failed, NOT_FOUND),
        ("dmem -mmio FFFFFFF8 10", bridge_failed, NOT_FOUND),
    ])  # fmt: skip


def test_mm_writes_pci_space_that_qemu_sees_and_reads_extended_registers(shell):
    express = ["-device", "pcie-root-port,id=root,chassis=1", "-device", "e1000e,bus=root,romfile="]
    session = shell(arguments=express)

    def disk():
        devices = session.machine.qmp("query-pci")[0]["devices"]
        return next(device for device in devices if device["id"]["device"] == 0x1001)

    interrupt_line = 0x3C
    slot = disk()["slot"]
    session.check([
        (f"mm {slot << 16 | interrupt_line:X} 0A -pci", "", 0),
        (f"mm {slot << 20 | interrupt_line:X} -pcie -n", re.compile(r" : 0x0A\n$")),
        # Behind the root port, on bus 1: the adapter's first extended capability, error
        # reporting (1) of version 2, whose successor is at 0x140.
        ("mm 10000100 -pcie -w 4 -n", re.compile(r" : 0x14020001\n$")),
    ])  # fmt: skip
    assert disk()["irq"] == 0x0A


def execution_entry(action, name, size=None):
    text = (name + "\0").encode("utf-16-le")
    return struct.pack("<II", action, 8 + len(text) if size is None else size) + text


def test_dmem_decodes_the_tables_it_is_given(shell):
    services = struct.pack("<HHI", 1, 8, 0b11)  # GetTime and SetTime
    images = struct.pack("<Q", 3) + execution_entry(10, "\\EFI\\a.efi") + execution_entry(2, "b")
    images += execution_entry(1, "beyond", size=4)
    profiles = struct.pack("<HH", 1, 2) + uuid.UUID("cce33c35-74ac-4087-bce7-8b29b02eeb27").bytes_le
    profiles += uuid.UUID(int=5).bytes_le
    session = shell({"probe.efi": Image("ShellProbe"), "rt": services, "images": images,
                     "profiles": profiles})  # fmt: skip
    for guid, name in [
        ("EB66918A-7EEF-402A-842E-931D21C38AE9", "rt"),
        ("D719B2CB-3D3A-4596-A3BC-DAD00E67656F", "images"),
        ("36122546-F7E7-4C8F-BD9B-EB8525B50C0B", "profiles"),
    ]:
        session.check([(f"probe table {guid} {name}", "", 0)])
    tables = session.run("dmem -verbose").split("RT Properties Table\n")[-1]
    services = r"GET_TIME +1\n  GET_WAKEUP_TIME +0\n  SET_TIME +1\n  SET_WAKEUP_TIME +0\n"
    images = "-\n               a.efi: invalid action\n                   b: AUTH_SIG_PASSED\n\n"
    profiles = r" EBBR_2.1 +CCE33C35.*\n +Unknown_Profile +0{8}-0{4}-0{4}-0{4}-0{11}5\n\Z"
    assert re.search(services, tables) and images in tables and re.search(profiles, tables)


def test_dmem_describes_the_system_table(shell):
    session = shell()
    output = session.run("dmem -verbose")
    table = dumped(output)
    assert table[:8] == b"IBI SYST" and len(table) == 120
    root_pointer = int(re.search(r"ACPI 2.0 Table +(\w+)", output)[1], 16)
    assert session.machine.read_memory(root_pointer, 8) == b"RSD PTR "
    assert "ImageExecutionTable: Table address not found." in output
    assert "523C91AF-A195-4382-818D-295FE4006465" in output.upper()
    assert dumped(session.run("dmem FFFFFFF0 10 -mmio")) == dumped(session.run("dmem FFFFFFF0 10"))
