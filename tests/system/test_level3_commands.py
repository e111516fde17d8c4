"""type, touch, ver, alias, cls, echo, pause, getmtc and help."""

import re

import pytest
from harness.status import ACCESS_DENIED, INVALID_PARAMETER, NOT_FOUND, UNSUPPORTED

FILES = {
    "ascii.txt": b"100%N a\tb\xe9\nnext\r\n",
    "wide.txt": "\ufeffé€".encode("utf-16-le"),
    "border.txt": b"x" * 4095 + b"\r\ny",
    "marks.txt": ("\ufeff" + "x" * 2047 + "\ufeffy").encode("utf-16-le"),
    "d/e/f": "",
}

SESSIONS = {
    "type": [
        ("type ascii.txt", "100%N a.b.\nnext\n\n", 0),
        ("cat wide.txt d\\e\\f", "é€\n\n"),
        ("type -a wide.txt", "..... \n"),
        ("type -a -u wide.txt", "type: Invalid argument - '-a & -u'\n", INVALID_PARAMETER),
        ("type none wide.txt", "type: Cannot open file - 'none'\n", NOT_FOUND),
        ("type d wide.txt", "type: 'd' is a directory\n", NOT_FOUND),
    ],
    "touch": [
        ("attrib +r d\\e\\f", ""),
        ("touch -r d", "touch: Cannot open file - 'FS0:\\d\\e\\f'\n", 0),
        ("touch nosuch", "touch: Invalid argument - 'nosuch'\n", NOT_FOUND),
    ],
    "ver, echo and getmtc": [
        ("ver -terse", "UEFI Interactive Shell v2.2\n"),
        ("ver -s -_pa", "2.2\n64\n"),
        ("ver -s -t", "ver: Flags conflict with - '-t or -terse' and '-s'\n", INVALID_PARAMETER),
        ("echo -5   a", "-5 a\n", INVALID_PARAMETER),
        ("echo -off", ""),
        ("echo", "Echo is off.\n"),
        ("getmtc", re.compile(r"\A[0-9A-F]{16}\n\Z"), 0),
        ("pause", "The command 'pause' is not allowed outside of a script\n", UNSUPPORTED),
    ],
    "alias": [
        ("alias e echo", "", 0),
        ("alias e", "           e:echo\n"),
        ('alias -v e "echo again"', "", 0),
        ("alias", re.compile(r"^\* +e:echo again$", re.MULTILINE)),
        ("e", "again\n"),
        ("alias -d e", "", 0),
        ("alias -d e", "alias: 'e' does not exist.\n", NOT_FOUND),
        ("alias cat x", "alias: Access denied.\n", ACCESS_DENIED),
    ],
    "cls": [
        ("cls 1 14", ...),
        ("cls 2", ...),
        ("cls -sfo", re.compile(r'\AShellCommand,"cls"\nConOutAttribInfo,"46","14","2"\n\Z')),
        ("cls 8", "cls: Invalid argument - '8'\n", INVALID_PARAMETER),
        ("cls 1 16", "cls: Invalid argument - '16'\n", INVALID_PARAMETER),
    ],
    "help": [
        ("help cat -section NAME", re.compile(r"\A[^\n]*files?\b[^\n]*\n+\Z")),
        ("help end* -usage", re.compile(r"(?s)ENDFOR.*ENDIF")),
        ("help special", re.compile(r"\ACharacter")),
        ("help none", "No help could be found for command 'none'.\n", NOT_FOUND),
    ],
}


@pytest.mark.parametrize("name", SESSIONS)
def test_a_session(shell, name):
    shell(FILES, board="linux").check(SESSIONS[name])


def test_type_carries_its_state_from_one_chunk_to_the_next(shell):
    session = shell(FILES, board="linux")
    session.check([("type border.txt >a a", ""), ("type marks.txt > u", "")])
    assert session.disk.read("a") == FILES["border.txt"] + b"\r\n"
    assert session.disk.read("u") == FILES["marks.txt"] + "\r\n".encode("utf-16-le")


def test_pause_holds_a_script_and_q_ends_it(shell):
    machine = shell({"p.nsh": "@echo -off\npause\necho on\npause\necho never"}).machine
    machine.send_line("p")
    for key in "xq":
        machine.expect("Enter 'q' to quit, any other key to continue:\n")
        machine.send(key)
    assert "on\n" in machine.before
    assert "never" not in machine.expect_prompt()


def test_help_lists_every_command_in_order_and_each_has_its_page(shell):
    session = shell(rom="sample_driver")
    names = re.findall(r"^(\w+) *- ", session.run("help"), re.MULTILINE)
    assert names == sorted(names) and {"alias", "bcfg", "greet"} < set(names)
    for name in set(names) - {"greet"}:
        assert name in session.run(f"help {name} -section SYNOPSIS").lower()
