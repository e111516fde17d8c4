"""ls, cp, mv, rm, mkdir, cd, attrib, vol and parse, judged by mtools and fsck.fat."""

import random
import re

import pytest
from harness.keys import ctrl
from harness.status import ABORTED_BY_USER, ACCESS_DENIED, DEVICE_ERROR, INVALID_PARAMETER, NOT_FOUND, VOLUME_FULL

FILES = {"a.txt": "a", "b.txt": "bb", "long name.txt": "long", "d/e/f": "f", "d/.g": "", "no": None}
NAMES = ["a.txt", "b.txt", "d/", "d/.g", "d/e/", "d/e/f", "long name.txt", "no/"]
SAME = "cp: The source and destination are the same.\n"
INTO_ITSELF = "Cannot move a directory into itself or its subdirectory.\n"
OVERWRITE = "Overwrite? Yes, No, All, Cancel "

# None of these may leave a trace on the disk.
SESSIONS = {
    "ls": [
        ("ls d", re.compile(r"\ADirectory of: FS0:\\d\\\n.*<DIR> .* \.\n(.*\n){3} +1 File"), 0),
        ("dir *.txt", re.compile(r"  2  b.txt\n.*\n +3 File\(s\) +7 bytes\n +0 Dir\(s\)\n\Z")),
        ("ls -r f", re.compile(r"\ADirectory of: FS0:\\d\\e\\\n.* f\n")),
        ("ls d\\*\\f", re.compile(r" 1  f\n")),
        ("ls *.xyz", "ls: File Not Found - 'FS0:\\'\n", NOT_FOUND),
        ("ls nowhere:", re.compile("File Not Found"), NOT_FOUND),
        ("ls -ax", "ls: Invalid argument - '-ax'\n", INVALID_PARAMETER),
        ("cd d", ""),
        ("ls \\a.txt", re.compile(r" a.txt\n"), 0),
    ],
    "ls and attrib": [
        ("attrib +h +r -a a.txt", "", 0),
        ("attrib a.txt d", "Attrib:    HR a.txt\nAttrib: D     d\n"),
        ("ls a.txt", ..., NOT_FOUND),
        ("ls -aHr", re.compile(r" r +1  a.txt\n +1 File")),
        ("ls -arhsda", re.compile(r" 0 File"), 0),
        ("ls -aarhsda", re.compile(r" 3 File")),
        ("attrib +r -r a.txt", "attrib: Parameters conflict.\n", INVALID_PARAMETER),
        ("attrib +h", "attrib: Too few arguments.\n", INVALID_PARAMETER),
        ("attrib x", "attrib: Cannot open file - 'x'\n", NOT_FOUND),
        ("cp b.txt a.txt", "cp: The destination is read-only.\n", ACCESS_DENIED),
        ("mv a.txt x", re.compile("read-only file or directory 'FS0:.a.txt'"), INVALID_PARAMETER),
        ("rm a.txt", "Delete error.  Couldn't open file: Access Denied\n", ACCESS_DENIED),
    ],
    "parse": [
        ("ls -sfo b.txt | parse FileInfo 3", "2\n", 0),
        ("ls -sfo |a parse VolumeInfo 2", "KESTRY\n"),
        ("ls -sfo *.txt | parse File 2 -i 2", "FS0:\\b.txt\n"),
        ("ls -sfo a.txt | parse File 1", "FileInfo\n"),
        ("ls -sfo a.txt | parse File 12", "parse: Missing argument for flag - 'Column Index'\n",
         INVALID_PARAMETER),
        ("ls -sfo a.txt | parse File 13", "", 0),
        ("ls -sfo b.txt >v saved", ""),
        ("parse FileInfo 3 <v saved", "2\n"),
        ("parse FileInfo 3", "parse: Too few arguments.\n", INVALID_PARAMETER),
        ("parse none X 1", "parse: Cannot open file - 'none'\n", NOT_FOUND),
        ("parse d X 1", "parse: 'd' is not a file.\n", NOT_FOUND),
    ],
    "cd": [
        ("cd d/e", "", 0),
        ("cd..", ""),
        ("cd fs0:e", ""),
        ("cd", "FS0:\\d\\e\n"),
        ("rm -q \\D", "Delete error.  Invalid target 'FS0:\\d'\n", INVALID_PARAMETER),
        ("mv \\d \\x", "Cannot move current working directory or its subdirectory.\n",
         INVALID_PARAMETER),
        ("cd\\", ""),
        ("cd -x", "cd: Unknown flag - '-x'\nFS0:\n", INVALID_PARAMETER),
        ("cd a.txt", "cd: 'FS0:\\a.txt' is not a directory.\n", NOT_FOUND),
        ("cd fs1:\\x", "cd: No mapping found.\n", 0),
    ],
    "one file under two names": [
        ("map twin fs0:", ..., 0),
        ("cp -q a.txt twin:\\", SAME, INVALID_PARAMETER),
        ('cp -q "long name.txt" twin:\\LONGNA~1.TXT', SAME, INVALID_PARAMETER),
        ("cp -r d d\\e", SAME, INVALID_PARAMETER),
        ("cp -r d\\e d", "cp: The destination is a parent of the source.\n", INVALID_PARAMETER),
        ("mv a.txt twin:\\", INTO_ITSELF, INVALID_PARAMETER),
        ("mv d D\\sub", INTO_ITSELF, INVALID_PARAMETER),
    ],
    "refusals": [
        ("cp d no", "cp: Copying a directory requires -r.\n", INVALID_PARAMETER),
        ("cp -r d new", "cp: 'new' is not a directory.\n", INVALID_PARAMETER),
        ("cp a.txt ?.txt", "cp: The destination '?.txt' is ambiguous.\n", INVALID_PARAMETER),
        ("cp a.txt x\\y", "cp: The specified path does not exist - 'FS0:\\x\\y'\n", DEVICE_ERROR),
        ("cp a.txt x no", "cp: File not found - 'x'\n", NOT_FOUND),
        ("mv a.txt b.txt new", "mv: 'new' is not a directory.\n", INVALID_PARAMETER),
        ("mv ?.txt \\d\\.g", "mv: The destination is an existing file '\\d\\.g'.\n",
         INVALID_PARAMETER),
        ("mv a.txt x\\y", re.compile("mv: Status: Not Found"), INVALID_PARAMETER),
        ("rm a.txt x", "rm: File not found - 'x'\n", NOT_FOUND),
        ("rm fs0:", "Delete error.  Invalid target 'fs0:\\'\n", INVALID_PARAMETER),
        ("md d", "Directory 'd' already exists.\n", INVALID_PARAMETER),
        ("md a.txt\\x", "Directory 'a.txt\\x' unable to create.\n", ACCESS_DENIED),
        ("vol -n ABCDEFGHIJKL", re.compile("Bad value"), INVALID_PARAMETER),
        ("vol -n A:B", "vol: Invalid argument - 'A:B'\n", INVALID_PARAMETER),
        ("vol fs7", "vol: Cannot open file - 'fs7:\\'\n", ACCESS_DENIED),
    ],
}


@pytest.mark.parametrize("name", SESSIONS)
def test_lines(shell, name):
    session = shell(FILES, board="linux")
    session.check(SESSIONS[name])
    assert session.disk.names() == NAMES
    assert session.disk.read("long name.txt") == b"long"


def answer(session, line, question, keys):
    session.machine.send_line(line)
    for key in keys:
        session.machine.expect(question)
        session.machine.send(key)
    session.machine.expect_prompt()
    return session.last_error()


def free_bytes(session):
    shown = int(re.search(r"(\d+) bytes available", session.run("vol"))[1])
    assert shown == session.disk.free_bytes()
    return shown


def test_a_tree_is_copied_moved_and_deleted(shell, fat_disk, tmp_path):
    sizes = {f"sub {i % 7}/a long name {i}.dat": i * 37 for i in range(300)}
    sizes |= {"a[1].txt": 4096, "a1.txt": 8192, "b1/d": 2, "large": 5_000_000}
    tree = {name: random.randbytes(size) for name, size in sizes.items()}
    other = fat_disk(table="gpt")
    files = {f"t/{name}": data for name, data in tree.items()}
    session = shell(files, disks=[other])
    session.check([("mkdir t\\b[1]", "", 0)])  # mtools would take it for a pattern
    session.check([("mkdir fs1:\\o\\p", "", 0), ("cp -r -q t fs1:\\o\\p", "- [ok]\n", 0)])
    session.check([("mv t u", "Moving FS0:\\t -> FS0:\\u\n- [ok]\n"), ("mv u fs1:\\", ..., 0)])
    assert session.disk.names() == []

    assert "0 File(s)" in session.run("ls fs1:\\u\\b[1]")
    other.mtools("mcopy", "-s", "::/o/p/t", "::/u", tmp_path)
    for copy in tmp_path / "t", tmp_path / "u":
        paths = [path for path in copy.rglob("*") if path.is_file()]
        assert {str(path.relative_to(copy)): path.read_bytes() for path in paths} == tree

    before = free_bytes(session)
    session.check([("cp -r -q fs1:\\u", ..., 0), ("rm -q u", "", 0)])
    assert free_bytes(session) == before
    session.disk.check()
    other.check()


def test_names_go_where_they_say(shell):
    session = shell({"a[1]": "new", "ab/a/x": "", "to/a[1]": "much older"}, board="linux")
    assert answer(session, "cp a?1? to", OVERWRITE, "y") == 0
    assert session.disk.read("to/a?1?") == b"new"
    session.check([("cd to", ""), ("cp * \\top", ..., INVALID_PARAMETER), ("cp a* \\top", ..., 0)])
    session.check([("cp -r -q \\ab\\a \\", ..., 0), ("mv \\top", ..., 0)])
    assert {"a/x", "to/top"} < set(session.disk.names())


@pytest.mark.parametrize("command", ["cp", "mv"])
@pytest.mark.parametrize(
    "keys, status, result", [("nyn", 0, "-2-"), ("na", 0, "-23"), ("yc", 21, "1--")]
)
def test_overwriting_obeys_the_answers(shell, command, keys, status, result):
    files = {f"s/{n}": n for n in "123"} | {f"d/{n}": "-" for n in "123"}
    session = shell(files, board="linux")
    assert answer(session, f"{command} s\\* d", OVERWRITE, keys) == status
    assert b"".join(session.disk.read(f"d/{n}") for n in "123").decode() == result


def test_rm_asks_and_keeps_its_first_failure(shell):
    session = shell(FILES, board="linux")
    assert answer(session, "rm d no", "[y/n]?", "n") == ABORTED_BY_USER
    assert "no/" not in session.disk.names() and "d/e/f" in session.disk.names()
    assert answer(session, "rm d", "[y/n]?", "yy") == 0
    assert "d/" not in session.disk.names()


def test_a_file_that_does_not_fit_leaves_the_old_one(shell, fat_disk):
    small = fat_disk({"x": b"o" * 2_000_000}, size_mib=4)
    session = shell({"x": bytes(5_000_000), "fits": bytes(3_000_000)}, "linux", disks=[small])
    session.check([("cp -q x fs1:\\", re.compile("insufficient capacity"), VOLUME_FULL)])
    assert answer(session, "mv x fs1:\\", OVERWRITE, "y") == INVALID_PARAMETER
    assert small.read("x") == b"o" * 2_000_000 and "x" in session.disk.names()
    session.check([("cp -q fits fs1:\\x", "- [ok]\n", 0)])


@pytest.mark.parametrize("before", [{}, {"TREE/OLD.BIN": b"old"}], ids=["new", "existing"])
def test_a_folder_that_does_not_fit_leaves_the_target_as_it_was(shell, fat_disk, before):
    tree = {f"TREE/T{i}.BIN": random.randbytes(200 * 1024) for i in range(5)}
    target = fat_disk(before, size_mib=4)
    target.add({"filler": bytes(target.free_bytes() - 300 * 1024)})  # the folder and one file
    names, free = target.names(), target.free_bytes()
    session = shell(tree, "linux", disks=[target])

    session.machine.send_line("mv TREE fs1:\\")
    if before:
        session.machine.expect(OVERWRITE)
        session.machine.send("y")
    output = session.machine.expect_prompt()
    assert output.endswith("\nmv: Copy failure: insufficient capacity on destination media.\n")
    assert session.last_error() == INVALID_PARAMETER

    assert target.names() == names and target.free_bytes() == free
    assert all(target.read(name) == data for name, data in before.items())
    assert session.disk.names() == ["TREE/", *sorted(tree)]
    assert all(session.disk.read(name) == data for name, data in tree.items())
    target.check()
    session.disk.check()


def test_a_move_that_is_cut_short_keeps_its_source(shell, fat_disk):
    other = fat_disk()
    session = shell({f"t/{i}": bytes(40_000) for i in range(1000)} | {"u/x": ""}, disks=[other])
    read_only = re.compile(r"read-only\n\Z")
    session.check([("attrib +r u\\x", ""), ("mv u fs1:\\", read_only, ACCESS_DENIED)])
    names = session.disk.names()
    assert answer(session, "mv t fs1:\\", "Moving", [ctrl("c")]) == ABORTED_BY_USER
    assert session.disk.names() == names and "u/x" in other.names()


def test_a_new_file_is_made_only_in_a_folder_that_is_there(shell):
    session = shell({"d/f": ""})
    session.check([
        ("echo hi > nd\\y.txt", "Unable to redirect file.\nCommand Error Status: Not Found\n"),
        ("echo hi >a d\\e\\y.txt", "Unable to redirect file.\nCommand Error Status: Not Found\n"),
        ("setsize 1 nodir\\x.txt", "setsize: File not specified\n", INVALID_PARAMETER),
        ("setsize 1 d\\x.txt", "Size changed on 'd\\x.txt'.\n", 0),
    ])  # fmt: skip
    assert session.disk.names() == ["d/", "d/f", "d/x.txt"]
    session.disk.check()


def test_attributes_labels_and_times_reach_the_disk(shell):
    session = shell(FILES)
    session.check([("date 3/4/2031", ""), ("touch -r d", "", 0), ("attrib +r +h a.txt", "")])
    session.check([("vol -n NEWLAB", re.compile(r"\AVolume NEWLAB \(rw\)\n"), 0)])
    disk = session.disk
    assert b"2031-03-04" in disk.mtools("mdir", "::/d/e/f")
    assert b"HR" in disk.mtools("mattrib", "::/a.txt")
    assert b"NEWLAB" in disk.mtools("mlabel", "-s", "::")
    session.check([("touch a.txt", ..., NOT_FOUND), ("vol -d", re.compile(r"\AVolume  \(rw\)"))])
    disk.check()


@pytest.mark.parametrize("pipe", ["|", "|a"])
def test_a_large_listing_goes_through_a_pipe(shell, pipe):
    session = shell({f"d/file {i}": "" for i in range(2000)}, board="linux")
    listed = session.run(f"ls -sfo d\\f* {pipe} parse FileInfo 2").splitlines()
    assert sorted(name[5:].replace("\\", "/") for name in listed) == session.disk.names()[1:]


def test_parse_finds_the_command_and_undoes_escapes(shell):
    saved = '\nShellCommand,"a"\nT,"1"\nShellCommand,"b"\nT,"%N^^^"^x","y"\n\nT,"3"\n'
    shell({"saved": saved}, board="linux").check(
        [("parse saved T 2", "1\n"), ("parse saved T 2 -s 2", '%N^"^x\n')]
    )
