"""The Debug1 commands that look at memory, devices and files."""

import re

INVALID_PARAMETER, DEVICE_ERROR, NOT_FOUND, NOT_EQUAL = 2, 7, 14, 27


def dumped(output):
    """The bytes of the hexadecimal dumps in a command's output."""
    rows = re.findall(r"^  [0-9A-F]{8}: (.{48})", output, re.MULTILINE)
    return bytes.fromhex("".join(rows).replace("-", " "))


def test_setsize_creates_cuts_and_extends(shell):
    session = shell({"long": "abcdef", "short": "a"})
    session.check([
        ("setsize 3 new long short", re.compile("(Size changed on '\\w+'.\n){3}"), 0),
        ("setsize x long", "setsize: A valid size must be specified\n", INVALID_PARAMETER),
        ("setsize 0x7FFFFFFF long", "setsize: The volume is full\n", 11),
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
        (f"sermode {port} 9600 e 8 2", re.compile("Mode set on handle"), 0),
        (f"sermode {port} 9600 ee 8 1", "sermode: Invalid argument - 'ee'\n", INVALID_PARAMETER),
        (f"sermode {port}", re.compile(r" - \(9600, E, 8, 2\)\n"), 0),
        ("sermode 1", re.compile("No serial port or specified"), NOT_FOUND),
        ("sermode 1 9600 n 8 1", re.compile("01 is not a serial device"), INVALID_PARAMETER),
    ])  # fmt: skip
