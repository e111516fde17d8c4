"""setvar and dmpstore."""

import re

from harness.shell import NON_VOLATILE, saved_variable
from harness.shell import VARIABLE_VENDOR as VENDOR
from harness.status import ACCESS_DENIED, INVALID_PARAMETER, NOT_FOUND, NOT_READY, VOLUME_FULL


def test_setvar_joins_items_of_every_kind(shell):
    session = shell()
    for items, data in [
        ("=0x1 =0x123 =0x12345", "01 23 01 45 23 01 00"),
        ("=H0102 =0304 =012", "01 02 03 04 30 31 32"),
        ("=Sab =Lc", "61 62 63 00"),
        ("=--Pci(1,2)", "01 01 06 00 02 01 7F FF 04 00"),
    ]:
        session.check([(f"setvar X -bs {items}", "", 0), ("setvar X", re.compile(f"\n{data} \n"))])
    session.check([
        ("setvar X =01 =H012", re.compile("argument - 'H012'\n.*Unable to set"), ACCESS_DENIED),
        ("setvar X -nv -nv =01", "setvar: Duplicate flag - '-nv'\n", INVALID_PARAMETER),
        ("setvar X -nv -rt =S%N", "", 0),
        ("dmpstore X", re.compile(r"^Variable BS '.*:X' DataSize = 0x02\n.* \*%N\*\n"), 0),
        ("dmpstore -d -guid", "dmpstore: Missing argument for flag - '-guid'\n", INVALID_PARAMETER),
        ("setvar X =", "", 0),
        ("setvar X", re.compile("Unable to get"), ACCESS_DENIED),
        ("dmpstore X", re.compile("No matching variables found. Guid .*, Name X"), NOT_FOUND),
    ])  # fmt: skip


def test_dmpstore_loads_and_saves_500_variables(shell):
    records = [saved_variable(f"V{n}", bytes([n % 256]) * (1 + n % 7)) for n in range(500)]
    session = shell({"in": b"".join(records), "out": bytes(50000)})
    session.check([
        ("dmpstore -all -l in > nul", "", 0),
        (f"dmpstore -guid {VENDOR} -s out > nul", "", 0),
        ("dmpstore -all V171 -sfo", re.compile(f'"V171","{VENDOR}","0x3","0x4","(ab){{4}}"'), 0),
        (f"dmpstore -guid {VENDOR} V2", f"Variable NV+BS '{VENDOR}:V2' DataSize = 0x03\n"
         "  00000000: 02 02 02                                         *...*\n", 0),
        ("dmpstore -all -d V1?", re.compile("^(Delete variable .*: Success\n){10}$"), 0),
        ("dmpstore -all V1?", "dmpstore: No matching variables found. Name V1?\n", NOT_FOUND),
    ])  # fmt: skip
    saved = session.disk.read("out")
    assert len(saved) == sum(map(len, records)) and all(each in saved for each in records)


def test_dmpstore_sets_nothing_from_a_damaged_file(shell):
    good = saved_variable("Good", b"1")
    damaged = {
        "flipped": good[:-5] + b"0" + good[-4:],
        "huge": saved_variable("Bad", b"1", sizes=(0xFFFFFFFF, 0xFFFFFFFF)),
        "unended": saved_variable("Bad", b"1", end=""),
        "unnamed": saved_variable("", b"1"),
        "odd": saved_variable("Bad", b"1", odd=True),
        "tail": b"x",
    }
    refused = saved_variable("Refused", b"1", attributes=NON_VOLATILE) + good
    session = shell({"refused": refused, **{name: good + rest for name, rest in damaged.items()}})
    bad_format = re.compile("Incorrect file format.")
    session.check([(f"dmpstore -all -l {name}", bad_format, NOT_FOUND) for name in damaged])
    session.check([
        ("dmpstore -all Good", ..., NOT_FOUND),
        ("dmpstore -all -l refused", re.compile("Failed to set variable Refused"), NOT_READY),
        ("dmpstore -all Good", ..., 0),
    ])  # fmt: skip


def test_a_save_that_does_not_fit_keeps_the_old_file_and_makes_no_new_one(shell, fat_disk):
    old = b"o" * 3800
    full = fat_disk({"OLD.TXT": old}, size_mib=2, fat=12)
    full.add({"filler": bytes(full.free_bytes() - 2048)})
    session = shell(disks=[full])
    for name in "OLD.TXT", "NEW.TXT":
        # After the variables that it wrote, the cause, and nothing else.
        not_saved = re.compile(re.escape(f"Write file error - 'fs1:\\{name}': Volume Full\n") + r"\Z")
        session.check([(f"dmpstore -all -s fs1:\\{name}", not_saved, VOLUME_FULL)])
    assert full.names() == ["OLD.TXT", "filler"] and full.read("OLD.TXT") == old
    full.check()


def test_a_save_onto_a_read_only_file_is_refused_before_any_variable(shell):
    session = shell({"old.txt": "old"})
    session.check([
        ("attrib +r old.txt", "", 0),
        ("dmpstore -all -s old.txt", "dmpstore: Cannot delete file - 'old.txt'\n", INVALID_PARAMETER),
    ])  # fmt: skip
    assert session.disk.read("old.txt") == b"old" and session.disk.names() == ["old.txt"]
