"""hexedit over the serial line, read back through the terminal, mtools and QEMU's monitor."""

import re

from harness import Key, Shell, ctrl
from harness.status import INVALID_PARAMETER, UNSUPPORTED

SECTOR = 512


def start(session, line, shown="Lines Read"):
    session.machine.send_line(line)
    session.machine.expect_screen(shown)


def ask(machine, question, answer):
    machine.expect_screen(question)
    machine.send(answer + Key.ENTER)


def leave(session, *answers):
    machine = session.machine
    machine.send(ctrl("q"), *answers)
    machine.expect_prompt()


def test_help_and_open_disk_from_a_file(shell):
    session = shell({"f.bin": b"\x11\x22"})
    machine = session.machine
    start(session, "hexedit f.bin")
    machine.send(ctrl("e"))
    machine.expect_screen("Open Disk", "Open Memory")
    machine.send(ctrl("w"))
    machine.expect_screen(re.compile(r"^00000000 11 22", re.M))
    machine.send(Key.TAB)
    ask(machine, "Block Device to Open:", "blk0")
    ask(machine, "First Block No.:", "0")
    ask(machine, "Number of Blocks:", "1")
    machine.expect_screen(re.compile(r"^DODA DOZEZEV blk0 +Offset 0 \| Size 1", re.M))
    first = " ".join(f"{byte:02X}" for byte in session.disk.path.read_bytes()[:8])
    assert re.search(f"^00000000 {first}", machine.expect_screen("blk0"), re.M)
    leave(session)


def test_a_disk_range_keeps_all_but_the_typed_bytes(shell):
    session = shell()
    session.check([
        ("hexedit -d blk0 0 zz", "hexedit: Missing argument for flag - '-d'\n", INVALID_PARAMETER),
        ("hexedit -d blk0 0", "hexedit: Too few arguments.\n", INVALID_PARAMETER),
        ("hexedit -d nosuch 0 1", re.compile("Cannot Find Device\n$"), UNSUPPORTED),
        ("hexedit -d blk0 0x20000 1", re.compile("Invalid Offset \\+ Size\n$"), UNSUPPORTED),
    ])  # fmt: skip
    machine = session.machine
    image = session.disk.path
    last = image.stat().st_size // SECTOR - 1
    before = image.read_bytes()
    start(session, f"hexedit -d blk0 {last} 1", "33 Lines Read")
    machine.send(Key.RIGHT, "5a", Key.DOWN, "c3")
    machine.expect_screen(re.compile(r"^00000000 00 5A 00 .*\n00000010 00 00 C3 ", re.M))
    machine.send(ctrl("s"))
    machine.expect_screen("Dangerous to save disk/mem buffer. Save (Yes/No/Cancel) ?")
    machine.send("y")
    machine.expect_screen(re.compile(r"^DODA DOZEZEV blk0 +Offset [0-9A-F]+ \| Size 1 *$", re.M))
    leave(session)

    after = image.read_bytes()
    changed = [offset for offset in range(len(after)) if after[offset] != before[offset]]
    assert changed == [last * SECTOR + 1, last * SECTOR + 18]
    assert after[last * SECTOR + 1] == 0x5A and after[last * SECTOR + 18] == 0xC3


def test_memory_grown_by_a_byte_is_saved_over_its_range_only(shell):
    session = shell()
    machine = session.machine
    session.check([
        (f"hexedit -m {0xFFFFFFF0} 17", "hexedit: Invalid argument - '17'\n", INVALID_PARAMETER),
        ("hexedit -m 0x1000 0", "hexedit: Invalid argument - '0'\n", INVALID_PARAMETER),
        ("hexedit -m 1x 2", "hexedit: Invalid argument - '1x'\n", INVALID_PARAMETER),
    ])  # fmt: skip
    address = 0x8000
    original = machine.monitor(f"xp /20xb {address:#x}")
    start(session, f"hexedit -m {address:#x} 20", "2 Lines Read")
    machine.send(Key.DOWN, Key.END, "a")
    machine.expect_screen("Disk/Mem Buffer Length should not be changed")
    machine.send("b")
    machine.expect_screen(re.compile(r"^00000010 00 00 00 00 AB  ", re.M))
    machine.send(ctrl("s"))
    machine.expect_screen("Dangerous to save")
    machine.send("y")
    leave(session)
    assert machine.monitor(f"xp /20xb {address:#x}") == original


def test_a_cut_of_a_block_that_deletions_moved_past_the_end_is_refused(shell):
    session = shell({"a.bin": bytes(range(32))})
    machine = session.machine
    start(session, "hexedit a.bin")
    for offset, key in (("18", Key.F4), ("1F", Key.F5), ("14", "")):
        machine.send(ctrl("g"))
        ask(machine, "Go To Offset:", offset)
        machine.send(key)
    machine.send(Key.DELETE * 4)
    machine.expect_screen(re.compile(r"^00000010 10 11 12 13 18 19 1A 1B  1C 1D 1E 1F   ", re.M))
    machine.send(Key.F6)
    machine.expect_screen("No Block is Selected")
    leave(session, "n")
    assert session.disk.read("a.bin") == bytes(range(32))


def test_a_read_only_file_is_not_left_when_its_save_is_refused(boot, fat_disk):
    disk = fat_disk({"ro.bin": b"old"})
    disk.mtools("mattrib", "+r", "::ro.bin")
    session = Shell(boot(disks=[disk]), disk)
    machine = session.machine
    start(session, "hexedit ro.bin")
    machine.send(Key.END, "41")
    machine.expect_screen("Modified")
    machine.send(ctrl("q"))
    machine.expect_screen("Buffer modified. Save (Yes/No/Cancel) ?")
    machine.send("y")
    machine.expect_screen("Read Only File Can Not Be Saved", "DODA DOZEZEV ro.bin")
    leave(session, "n")
    assert session.disk.read("ro.bin") == b"old"


def test_a_save_that_does_not_fit_keeps_the_old_file(boot, fat_disk):
    disk = fat_disk({"a.bin": b"old"}, size_mib=1)
    disk.add({"fill": bytes(disk.free_bytes())})
    session = Shell(boot(disks=[disk]), disk)
    machine = session.machine
    start(session, "hexedit a.bin")
    machine.send(Key.END, "41", ctrl("s"))
    ask(machine, "File to Save: [a.bin]", "")
    machine.expect_screen("Write File Failed", "Modified")
    leave(session, "n")
    assert disk.read("a.bin") == b"old"
    assert disk.names() == ["a.bin", "fill"]
    disk.check()


def test_a_cut_block_is_pasted_where_the_cursor_stands_as_often_as_asked(shell):
    session = shell({"a.bin": bytes(range(32))})
    machine = session.machine
    start(session, "hexedit a.bin")
    for offset, key in (("2", Key.F4), ("5", ctrl("d"))):
        machine.send(ctrl("g"))
        ask(machine, "Go To Offset:", offset)
        machine.send(key)
    machine.send(Key.F6)
    machine.expect_screen(re.compile(r"^00000000 00 01 06 07 08 09 ", re.M))
    machine.send(ctrl("g"))
    ask(machine, "Go To Offset:", "1B")
    machine.send(Key.RIGHT, ctrl("v"), Key.F7)  # behind the last byte
    machine.expect_screen(re.compile(r"^00000010 .* 1E 1F 02 03 04 05 .*\n00000020 02 03 04 05 ", re.M))
    machine.send(ctrl("s"))
    ask(machine, "File to Save: [a.bin]", "")
    machine.expect_screen("Lines Written")
    leave(session)
    assert session.disk.read("a.bin") == bytes([0, 1, *range(6, 32)]) + bytes(range(2, 6)) * 2
