"""The shell itself: what it makes of a line, and what it offers the programs that it starts."""

import pytest
from harness import Image
from harness.status import DEVICE_ERROR, INVALID_PARAMETER, UNSUPPORTED, VOLUME_FULL

MARK = "\ufeff"
UNKNOWN = (
    "'{}' is not recognized as an internal or external command, operable program, or script file.\n"
)
REFUSED = "Unable to redirect file.\nCommand Error Status: {}\n"
TOO_LONG = "The line is longer than 7999 characters, so it was not run (line number {}).\n"
NO_CONTROL_KEYS = "No SimpleTextInputEx was found. CTRL-based features are not usable.\n"
INVALID = REFUSED.format("Invalid Parameter")


def ucs2(text):
    return text.encode("utf-16-le")


FILES = {
    "probe.efi": Image("ShellProbe"),
    "driver.efi": Image("SampleDriver"),
    "junk.efi": "no image",
    "ascii.txt": "ab",
    "wide.txt": ucs2(MARK + "cd"),
    "empty.txt": "",
    "tree/a/f.txt": "a",
    "tree/b/other.txt": "b",
    "tree/c": None,
    "tree/d/F.TXT": "d",
    "tree/plain": "",
    "tree/x[1]/inside.txt": "",
    "args.nsh": "@echo -off\nprobe args %1 %2 %3\necho %0",
    "echoes.nsh": "# comment\n\n:label\necho one # two\n@echo three\n  echo ^:four ^# five\n",
    "stops.nsh": ucs2(MARK + "@echo -off\r\n\r\nnosuch\r\necho \"open\r\necho %lasterror%\r\n"
                      "echo > tree\r\necho never\r\n"),
    "again.nsh": "@again",
    "grows.nsh": "@echo " + "%1" * 900 + "\n@echo never",
    "tool.man": "junk\n.TH tool 0 \"x\"\n.SH NAME\nname\n# no\n.SH FILENAME\nfile\n.SH NAMES\nlast",
    "other.man": ".TH wrong 0 x\n.TH other 0 x\n.SH NAME\nname\n",
}  # fmt: skip

# Each session is lines, and what each prints, typed into one shell at FS0:\.
SESSIONS = {
    "words": [
        ('probe args "a b" c^"d "" ^# e # f', '[FS0:\\probe.EFI][args][a b][c"d][][#][e]\n'),
        ("probe args last^", "[FS0:\\probe.EFI][args][last]\n"),
        ('echo "open', "Command Error Status: Invalid Parameter\n"),
        ("nosuch", UNKNOWN.format("nosuch")),
        ("   # nothing", ""),
        ("echo %lasterror%", "0xE\n"),
        ("tree", UNKNOWN.format("tree")),
        ("fs7:", "'fs7:' is not a valid mapping.\n"),
        ("a:b:", UNKNOWN.format("a:b:")),
    ],
    "substitution": [
        ("echo %uefishellversion% %uefishellsupport% %nonesting% %cwd%", "2.2 3 False FS0:\n"),
        ('echo a%unset%b "%unset%" %1% %a b% ^%cwd^%', "ab  %1% %a b% %cwd%\n"),
        ('probe args %a"b c"d%', "[FS0:\\probe.EFI][args][%ab cd%]\n"),
        ('alias say "echo said"', ""),
        ("SAY it", "said it\n"),
        ("cat ascii.txt", "ab\n"),
    ],
    "images": [
        ("probe fail 14", ""),
        ("echo %lasterror%", "0xE\n"),
        ("driver", "The image is not an application.\n"),
        ("echo %lasterror%", "0x3\n"),
        ("junk", "Command Error Status: Unsupported\n"),
        ("probe name Probe", "3F6A9C1D-7B24-4E85-A0D3-58C2E1B7946F Probe\n"),
    ],
    "refused redirections": [
        ("echo a > f > g", "Redundant redirection specified.\nCommand Error Status: Not Found\n"),
        ("echo a > f >a g", INVALID),
        ("echo a > f 2> F", INVALID),
        ("echo a > f >v g", INVALID),
        ("echo a >> ascii.txt", INVALID),
        ("echo a >>a wide.txt", INVALID),
        ("echo a > tree\\c", INVALID),
        ("echo a >v cwd", INVALID),
        ("probe keys <v unset", INVALID),
        ("probe keys < missing > ascii.txt", REFUSED.format("Not Found")),
        ("type ascii.txt", "ab\n"),
        ("echo hi > fs0:\\nd2\\y.txt", REFUSED.format("Not Found")),
        ("echo %lasterror%", "0xE\n"),
        ('echo "a > f" >g', "a > f >g\n"),
    ],
    "variables as files": [
        ("echo one >v v", ""),
        ("echo two >>v %v%x", ""),
        ("echo two >>v v", ""),
        ("probe copy <v v >v w", ""),
        ("probe complain error 2>v e", ""),
        ("echo %w% %e%", "onetwo er\n"),
        ("probe fail 1 >v v", ""),
        ("echo [%v%]", "[]\n"),
        ("probe count 400 >v long", ""),
        ('echo "%long%"', "".join(f"line {n}\n" for n in range(1, 401))),
    ],
    "input": [
        ("probe dump <a ascii.txt", "FEFF 0061 0062 \n"),
        ("probe dump < wide.txt", "FEFF 0063 0064 \n"),
        ("probe keys <a ascii.txt", "<a><b>\n"),
        ("probe keys < wide.txt", "<c><d>\n"),
    ],
    "pipes": [
        ("echo a | probe dump", "FEFF 0061 000D 000A \n"),
        ("echo ab |a probe dump", "6261 0A0D \n"),
        ('echo "a|b" ^| c | probe copy | probe copy', "a|b | c\n"),
        ("probe fail 1 | probe dump", "\n"),
        ("echo a | nosuch | probe dump", UNKNOWN.format("nosuch")),
        ("echo a |", "Invalid use of pipe (|).\n"),
        ("echo a > f | probe dump", INVALID + "Invalid use of pipe (|).\n"),
        ('echo "x | probe dump" >v p', ""),
        ("echo ^%p^% | probe dump", "Invalid use of pipe (|).\n"),
    ],
    "scripts": [
        ('args "a b" c', "[FS0:\\probe.EFI][args][a b][c][]\nFS0:\\args.NSH\n"),
        ("echoes", "FS0:\\> echo one \none\nthree\nFS0:\\>   echo :four ^# five\n:four # five\n"),
        (
            "stops",
            UNKNOWN.format("nosuch") + "0x2\nUnable to redirect file.\n"
            "Script Error Status: Invalid Parameter (line number 6)\n",
        ),
        ("again", "Script Error Status: Out of Resources (line number 1)\n"),
        ("grows 0123456789", TOO_LONG.format(1)),
        ("echo", "Echo is on.\n"),
    ],
    "patterns": [
        ("probe find tree\\*\\f.txt", "FS0:\\tree\\a\\f.txt\nFS0:\\tree\\d\\F.TXT\n"),
        ("probe find .\\TREE\\[bc]\\", "FS0:\\tree\\b\nFS0:\\tree\\c\n"),
        ("probe find fs0:\\", "fs0:\\\n"),
        ("probe find tree\\*\\none", ""),
        ("echo %lasterror%", "0xE\n"),
    ],
    "directories": [
        ("probe chdir tree", ""),
        ("probe chdir x[1]\\", ""),
        ("probe find *.txt", "FS0:\\tree\\x[1]\\inside.txt\n"),
        ("echo %cwd%", "FS0:\\tree\\x[1]\n"),
        ("probe chdir \\tree\\c fs0:", ""),
        ("echo %cwd%", "FS0:\\tree\\c\n"),
        ("probe delete fs0:\\tree\\c", ""),
        ("echo [%cwd%]", "[]\n"),
    ],
    "manual pages": [
        ("probe man tool.efi", "name\nfile\nlast\n"),
        ("probe man tool FILENAME", "file\n"),
        ("probe man tool NAMES,NAME", "name\nlast\n"),
        ("probe man other", ""),
        ("probe man tool NONE", ""),
    ],
}


@pytest.mark.parametrize("name", SESSIONS)
def test_a_session(shell, name):
    shell(FILES, board="linux").check(SESSIONS[name])


def test_every_session_on_the_real_image(shell):
    session = shell(FILES)
    for lines in SESSIONS.values():
        session.run("fs0:")
        session.check(lines)


def test_redirection_writes_what_mtools_reads(shell):
    session = shell(FILES)
    lines = [
        "echo old old old > u", "echo a > u", "echo b >> u", "echo a >a t", "echo b 1>>a t",
        "echo c >> empty.txt", 'echo d >a "tree\\my file"', "echo e > NUL",
        "probe complain ff 2> nul", "probe complain gg 2> e", "probe complain hh 2>> e",
        "junk > j",
    ]  # fmt: skip
    session.check((line, "") for line in lines)
    disk = session.disk
    assert disk.read("j") == ucs2(MARK + "Command Error Status: Unsupported\r\n")
    assert disk.read("u") == ucs2(MARK + "a\r\nb\r\n")
    assert disk.read("t") == b"a\r\nb\r\n"
    assert disk.read("empty.txt") == ucs2(MARK + "c\r\n")
    assert disk.read("tree/my file") == b"d\r\n"
    assert disk.read("e") == ucs2(MARK + "gghh")
    assert "nul" not in map(str.lower, disk.names())
    disk.check()


def test_output_that_does_not_fit_is_told_once(shell, fat_disk):
    full = fat_disk(size_mib=2, fat=12)
    full.add({"filler": bytes(full.free_bytes() - 2048)})
    session = shell({"big.txt": "x" * 6000}, disks=[full])
    lost = "Not all of the output reached 'fs1:\\out.txt': Volume Full\n"
    for operator in ">", ">>a":
        session.check([(f"type big.txt {operator} fs1:\\out.txt", lost, VOLUME_FULL)])
        session.check([("rm -q fs1:\\out.txt", ...)])
    full.check()


def test_a_question_mark_asks_for_help(shell):
    session = shell()
    assert "SYNOPSIS" not in session.run("echo a-?")
    assert session.run("ver -?") == session.run("help ver")


def test_execute_runs_a_nested_shell_with_its_own_variables(shell):
    session = shell(FILES)
    session.run("echo outer >v kept")
    assert session.run('probe execute "echo [^%kept^%^%given^%]" given=1').endswith("status 0\n")
    assert session.run("probe execute nosuch").endswith("status 800000000000000E\n")
    assert session.run("echo %kept% [%given%] %cwd%") == "outer [] FS0:\n"


def test_execute_stays_in_a_shell_that_does_not_nest(shell):
    lines = "echo outer >v kept", "probe execute show given=1 path=fs0:", "show", "probe execute no"
    scripts = {"s.nsh": "@" + "\n@".join(lines), "show.nsh": "@echo [%kept%%given%]"}
    files = {**FILES, **scripts, "sh.efi": Image("Shell")}
    output = shell(files).run("sh -nonest -nomap -noversion -exit s.nsh")
    unknown = UNKNOWN.format("no")
    assert output.endswith(f"[1]\nstatus 0\n[outer]\n{unknown}status 800000000000000E\n")


@pytest.mark.parametrize(
    "options, output, last_error",
    [
        ('-exit probe args "a b"', "[FS0:\\probe.EFI][args][a b]\n", 0),
        ("-EXIT probe fail 7", "", DEVICE_ERROR),
        ("-exit -startup -delay :0 probe args", "\nstarted\n", 0),
        ("-noconsolein -nointerrupt", "\nstarted\n", 0),
        ("-noconsoleout -exit probe args", "", 0),
        ("-wrong", "The argument '-wrong' is incorrect.\n", INVALID_PARAMETER),
        ("-nostartup < empty.txt", NO_CONTROL_KEYS * 2, 0),
    ],
)
def test_start_up_options(shell, options, output, last_error):
    files = {**FILES, "sh/sh.efi": Image("Shell"), "sh/startup.nsh": "@echo started"}
    session = shell(files)
    assert session.run(f"sh\\sh -nomap -noversion {options}") == output
    assert session.last_error() == last_error


def test_pipes_scripts_and_redirections_leak_nothing(shell):
    one = "@echo -off\necho %1 | probe copy >a out.txt\necho %1 >v v\nnosuch > NUL\n"
    files = {**FILES, "one.nsh": one, "many.nsh": "@one %path%\n" * 300}
    session = shell(files)
    session.run("many")
    before = session.run("probe free")
    session.run("many")
    assert session.run("probe free") == before


def test_a_manual_page_is_found_among_the_strings_of_an_image(shell):
    session = shell(FILES)
    assert session.run("probe man probe") == "Uses the shell as a program would.\n"
    session.check([("probe man driver", "", UNSUPPORTED)])
