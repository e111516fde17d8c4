"""edit, typed at over the serial line, its screen read by a terminal emulator and its files by
mtools and fsck.fat."""

import re
import struct

import pytest
from harness import Key, Shell, ctrl
from harness.status import INVALID_PARAMETER, UNSUPPORTED

TITLE = "ZUVE RADA"


def start(session, name):
    session.machine.send_line(f"edit {name}")
    session.machine.expect_screen(TITLE, re.compile(r"\d+ Lines Read"))


def save(session):
    """Saves under the file's own name, which writes it even when nothing changed."""
    session.machine.send(ctrl("s"))
    session.machine.expect_screen("File to Save:")
    session.machine.send(Key.ENTER)
    return session.machine.expect_screen(re.compile(r"\d+ Lines Written|Disk Error|Can Not"))


def leave(session, answer=""):
    session.machine.send(ctrl("q"), answer)
    session.machine.expect_prompt()


def at(machine, column, row):
    """Whether the cursor stands there."""
    cursor = machine.screen.cursor
    return (cursor.x, cursor.y) == (column, row)


def text_rows(session):
    """The text area, without the bars."""
    return session.machine.lines[1:-1]


ASCII = b"crlf\r\nlf\ncr\rlfcr\n\rnul\0here %N and ^%\x1b[2J\t\x85end"
UNICODE = ("\ufeff" + ASCII.decode("latin-1") + " \u00e9\u4e2d\n").encode("utf-16-le")
FILES = {"ascii.txt": ASCII, "unicode.txt": UNICODE, "long.txt": b"x" * (3 << 20) + b"\r\nend"}


def test_files_are_saved_as_they_were_read(shell):
    session = shell(FILES)
    for name, content in FILES.items():
        start(session, name)
        assert "Lines Written" in save(session)
        leave(session)
        assert session.disk.read(name) == content, name
    session.disk.check()
    assert sorted(session.disk.names()) == sorted(FILES)


def test_a_new_file_gets_a_name_of_its_own_and_is_saved_in_ucs2(shell):
    session = shell({"NewFile0.txt": "taken"})
    session.machine.send_line("edit")
    session.machine.expect_screen(re.compile("NewFile1.txt +UNICODE"))
    session.machine.send("hi")
    leave(session, "y")
    assert session.disk.read("NewFile1.txt") == "\ufeffhi".encode("utf-16-le")


def test_control_characters_are_drawn_as_dots(shell):
    session = shell({"ascii.txt": ASCII})
    start(session, "ascii.txt")
    rows = ["crlf", "lf", "cr", "lfcr", "nul.here %N and ^%.[2J..end"]
    session.machine.wait_until(lambda: text_rows(session)[:5] == rows)
    leave(session)


def test_typing_splitting_joining_cutting_pasting_and_replacing(shell):
    session = shell({"t.txt": b"one\r\ntwo\r\nthree"})
    start(session, "t.txt")
    machine = session.machine
    machine.send("A:", Key.ENTER)  # a split line takes the end of the line before it
    machine.send(Key.DOWN, Key.END, Key.BACKSPACE, "O", Key.HOME, Key.BACKSPACE)  # join
    machine.send(Key.DOWN, ctrl("k"), Key.UP, ctrl("u"), ctrl("u"))  # cut and paste twice
    machine.send(ctrl("r"), "e", Key.ENTER, "E", Key.ENTER, "a")  # replace all
    assert "Lines Written" in save(session)
    expected = b"A:\r\nthrEE\r\nthrEE\r\nonEtwO\r\n"
    assert text_rows(session)[:5] == ["A:", "thrEE", "thrEE", "onEtwO", ""]
    leave(session)
    assert session.disk.read("t.txt") == expected
    session.disk.check()


def test_characters_above_ff_are_not_cut_to_fit_an_ascii_file(shell):
    session = shell({"unicode.txt": UNICODE})
    start(session, "unicode.txt")
    session.machine.send(Key.F9)
    session.machine.expect_screen(re.compile(r"ASCII +Modified"))
    assert "Can Not Be Saved As ASCII" in save(session)
    leave(session, "n")
    assert session.disk.read("unicode.txt") == UNICODE


def test_search_finds_each_match_and_open_file_changes_the_file(shell):
    session = shell({"t.txt": "one\r\ntwo one\r\nthree\r\n", "u.txt": "other\r\n"})
    start(session, "t.txt")
    machine = session.machine
    machine.send(ctrl("f"), "one", Key.ENTER)
    machine.expect_screen("Find Next")
    machine.send("y")
    machine.wait_until(lambda: "Find Next" in machine.lines[-1] and at(machine, 4, 2))
    machine.send("y")
    machine.expect_screen("Search String Not Found")
    machine.send(ctrl("f"), "four", Key.ENTER)
    machine.expect_screen("Search String Not Found")
    machine.send(ctrl("o"), "u.txt", Key.ENTER)
    machine.wait_until(lambda: text_rows(session)[0] == "other" and "u.txt" in machine.lines[0])
    leave(session)
    assert session.disk.read("t.txt") == b"one\r\ntwo one\r\nthree\r\n"


def test_find_next_after_an_empty_replacement_finds_the_adjacent_match(shell):
    session = shell({"t.txt": "aab"})
    start(session, "t.txt")
    session.machine.send(ctrl("r"), "a", Key.ENTER, Key.ENTER, "yyyy")
    session.machine.expect_screen("Search String Not Found")
    assert text_rows(session)[0] == "b"
    leave(session, "y")
    assert session.disk.read("t.txt") == b"b"


def test_a_new_file_in_a_missing_folder_is_refused_and_makes_no_folder(shell):
    session = shell({"kept": "x"})
    refused = "edit: Invalid File Name or Current-working-directory\n"
    session.check([(r"edit new\n.txt", refused)])
    assert session.disk.names() == ["kept"]


def test_a_save_on_a_full_volume_keeps_the_old_file(shell, fat_disk):
    old = b"old text\r\n" * 2000
    full = fat_disk({"t.txt": old}, size_mib=4)
    full.add({"filler": bytes(full.free_bytes() - 8192)})
    session = shell(disks=[full])
    session.run("fs1:")
    start(session, "t.txt")
    session.machine.send(ctrl("k"), ctrl("u"), ctrl("u"))
    assert "Disk Error. Try Again" in save(session)
    session.machine.send(Key.RIGHT)
    session.machine.wait_until(lambda: "Disk Error" not in session.machine.lines[-1])
    session.machine.send(ctrl("q"), "y")
    session.machine.expect_screen("Disk Error. Try Again")
    assert TITLE in session.machine.lines[0]
    session.machine.send(ctrl("q"), "n")
    session.machine.expect_prompt()
    assert full.read("t.txt") == old
    assert sorted(full.names()) == ["filler", "t.txt"]
    full.check()


def test_a_read_only_file_is_saved_only_under_another_name(shell):
    session = shell({"r.txt": "kept", "a[1].txt": "other"})
    session.run("attrib +r r.txt")
    start(session, "r.txt")
    machine = session.machine
    machine.send("x")
    machine.expect_screen("Read Only File Can Not Be Modified")
    machine.send(ctrl("s"), "a[1].txt", Key.ENTER)
    machine.expect_screen("File exists. Overwrite (Yes/No/Cancel) ?")
    machine.send("n", ctrl("s"), "new.txt", Key.ENTER)
    machine.expect_screen("1 Lines Written")
    assert "ReadOnly" not in machine.lines[0]
    leave(session)
    assert session.disk.read("new.txt") == b"kept"
    assert re.search(rb" 5 .* a\[1\]\.txt", session.disk.mtools("mdir", "::/a*"))  # mtools reads [1] as a pattern


def test_escape_help_and_an_empty_file(shell):
    session = shell({"empty.txt": ""})
    start(session, "empty.txt")
    machine = session.machine
    assert "0 Lines Read" in machine.lines[-1] and "ASCII" in machine.lines[0]
    machine.send(ctrl("g"))
    machine.expect_screen("Go To Line:")
    machine.send(Key.ESC)
    # The status bar is drawn before the cursor goes back to the text.
    machine.wait_until(lambda: "|INS|" in machine.lines[-1] and at(machine, 0, 1))
    machine.send(ctrl("e"))
    machine.expect_screen("Use Ctrl-W to exit this help", "Ctrl-T        F9             File Type")
    machine.send(ctrl("w"), "typed")
    machine.wait_until(lambda: machine.lines[1] == "typed" and TITLE in machine.lines[0])
    leave(session, "n")
    assert session.disk.read("empty.txt") == b""


@pytest.mark.parametrize(
    "line, output, status",
    [
        ("edit a b", "edit: Too many arguments.\n", INVALID_PARAMETER),
        ("edit a<b", "edit: Invalid argument - 'a<b'\n", INVALID_PARAMETER),
        ("edit -x", "edit: Unknown flag - '-x'\n", INVALID_PARAMETER),
        ("edit d", "edit: Directory Can Not Be Edited\n", UNSUPPORTED),
    ],
)
def test_what_edit_refuses(shell, line, output, status):
    shell({"d": None}, board="linux").check([(line, output, status)])


def test_without_a_current_directory_edit_starts_at_the_root_on_the_path(boot, fat_disk):
    disk = fat_disk({"a.txt": "on fs0"})
    machine = boot(disks=[disk])
    assert machine.run("cd") == "cd: Current directory not specified.\n"
    machine.send_line("edit a.txt")
    machine.expect_screen("on fs0", "1 Lines Read")
    machine.send(ctrl("q"))
    machine.expect_prompt()


# Of a FAT directory entry: its size, the length of its name, and where its first cluster is.
DIRECTORY_ENTRY_SIZE, SHORT_NAME_LENGTH, FIRST_CLUSTER_AT = 32, 11, 26
PAST_THE_END = 0xFFF0  # a cluster of FAT16 beyond the end of any volume


def break_root_folder(disk, name):
    """Points the folder's entry in the root of a FAT16 volume at a cluster past the volume's end."""
    layout = disk.layout()
    entries = disk.read_volume(layout.root, layout.root_entries * DIRECTORY_ENTRY_SIZE)
    entry = layout.root + entries.index(name.upper().ljust(SHORT_NAME_LENGTH).encode())
    disk.write_volume(entry + FIRST_CLUSTER_AT, struct.pack("<H", PAST_THE_END))


def test_an_editor_that_cannot_start_says_so(boot, fat_disk):
    disk = fat_disk({"d/x": ""}, fat=16)
    break_root_folder(disk, "d")
    session = Shell(boot(disks=[disk]), disk)
    session.run("cd d")
    # No name for a new file can be made where the folder cannot be read.
    session.check([("edit", re.compile("edit: Initialization was not successful\n$"), UNSUPPORTED)])
