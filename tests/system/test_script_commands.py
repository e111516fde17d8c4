"""The control flow of scripts."""

import re

import pytest
from harness import ctrl
from harness.status import BAD_BUFFER_SIZE, INVALID_PARAMETER, LOAD_ERROR, UNSUPPORTED

FILES = {"d/a b.txt": "", "d/c.txt": "", "efi/tools/tool.nsh": ""}
STOPPED = "Script Error Status: Aborted (line number {})\n"

TRUE = [
    "10 gt 9", "/s 10 lt 9", "-1 lt 2", "-1 ugt 2", "-5 ne 0", "0x10 eq 16", "abc == ABC",
    "/s abc gt ABC", "/s /I xyz EQ XYZ", "2 ge 2", "2 le 2", "2 uge 2", "1 ule 2", "1 equals 1",
    "notes == notes", "not existing == profiles", '%1 == ""', "isint(0x1F)", "not isint(1z)",
    "exist d\\*.txt", 'exists("d\\a b.txt")', "not exist(d\\*.efi)", "available(tool.nsh)",
    "profile(Driver1)", "efierror(14) == 0x800000000000000E", "/s pierror(1) == 0xA000000000000001",
    "oemerror(0) lt 0", "1 == 2 or 2 == 2 and 3 == 3", "1 == 1 or never looked at",
]  # fmt: skip
FALSE = [
    "9 gt 10", "-1 ult 2", "xyz eq XYZ", "/i xyz ne XYZ", "2 gt 2", "not 1 == 1", "exist none",
    "available(none)", "profile(Driver)", "profile(Install1)", "1 == 2 and 1 == 1 or 1 == 1",
]  # fmt: skip

# A script, its lines divided by ';', and the words that it prints.
FLOWS = {
    "if 1 == 2 then;if 1 == 1 then;echo a;else;echo b;endif;else;echo c;endif;echo d": "c d",
    "if 1 == 1 then;\tIF 1 == 2 then;echo a;  EndIf;echo b;else;echo c;endif": "b",
    "if 1 == 2 then;echo a;endif": "",
    "for %a run (1 3);echo %a;endfor;echo %a": "1 2 3 %a",
    "for %a run ( 2 -2 -2 );echo %a;endfor;for %a run (5 5);echo %a;endfor": "2 0 -2 5",
    "for %a run (3 1 1);echo never;endfor": "",
    "for %a run (1 2);for %A in x y;echo %a%A;endfor;endfor": "1x 1y 2x 2y",
    'for %a in "y z" "" d\\*.txt *.no;echo [%a];endfor': (
        "[y z] [] [FS0:\\d\\a b.txt] [FS0:\\d\\c.txt] [*.no]"
    ),
    'for %a in "";echo [%a];endfor': "[]",
    "for %a in x;for ^%a run (1 3);endfor;echo %a;endfor": "4",
    "goto done;for %a in x;:done;echo inside;endfor;:DONE;echo outside": "outside",
    "goto down;:up;echo up;exit /b;:down;echo down;goto up": "down up",
    "for %i in 1 2;for %a in x y;echo %a;goto out;endfor;:out;endfor": "x x",
    "for %i in 1 2;if 1 == 2 then;endif;for %a in x y;echo %a;goto out;endfor;:out;endfor": "x x",
    "for %i in 1 2;for %a run (1 9);if %a gt 1 then;goto out;endif;echo %a;endfor;:out;endfor": "1",
}

# A script, what it complains of, and the line at which it stops.
MISTAKES = [
    ("if a;endif", "if: Too few arguments", LOAD_ERROR),
    ("if a == a then", "No matching 'EndIf' for 'if' statement found. Line: 1", LOAD_ERROR),
    ("if a == a;endif", "No matching 'Then' for 'if' statement found. Line: 1", LOAD_ERROR),
    ("if a == a then echo;endif", "if: Then cannot be followed by anything", LOAD_ERROR),
    ("if a xx b then;endif", "Binary operator not found first in 'xx'", LOAD_ERROR),
    ("if a == b c then;endif", "Syntax after b", LOAD_ERROR),
    ("if a == then;endif", "Syntax after analyzing a", LOAD_ERROR),
    ("if not then;endif", "Syntax after analyzing then", LOAD_ERROR),
    ("if exist(x then;endif", "Syntax after analyzing exist(s)", LOAD_ERROR),
    ("if 1 == efierror(z) then;endif", "Syntax after analyzing efierror", LOAD_ERROR),
    ("else", "No matching 'If' for 'Else' statement found. Line: 1", LOAD_ERROR),
    ("if 1 == 2 then;else;else;endif", "No matching 'If' for 'Else' statement found. Line: 3",
     UNSUPPORTED),
    ("endif", "No matching 'If' for 'EndIf' statement found. Line: 1", LOAD_ERROR),
    ("goto far", "No matching ':far' for 'Goto' statement found. Line: 1", LOAD_ERROR),
    ("for %a in x", "No matching 'EndFor' for 'For' statement found. Line: 1", LOAD_ERROR),
    ("endfor", "No matching 'For' for 'EndFor' statement found. Line: 1", LOAD_ERROR),
    ("for %ab in x;endfor", "The script's Indexvar '%ab' is incorrect", LOAD_ERROR),
    ("for %a of x;endfor", "The argument 'of' is incorrect. Line: 1", LOAD_ERROR),
    *(
        (f"for %a run {bounds};endfor", f"The argument '{bounds}' is incorrect. Line: 1",
         LOAD_ERROR)
        for bounds in ("(1 1234567)", "(1 1z)", "(1)", "(1 2 0)", "(1 2 3 4)", "1 2", "(")
    ),
]


def scripts(texts):
    """A file for each text. Its name is its position."""
    return {f"{n}.nsh": text.replace(";", "\n") for n, text in enumerate(texts)}


@pytest.mark.parametrize("board", ["linux", "qemu"])
def test_conditions(script, board):
    cases = [*TRUE, *FALSE]
    text = "".join(f"if {case} then\necho yes\nelse\necho no\nendif\n" for case in cases)
    answers = script(text, FILES, board=board).splitlines()
    assert list(zip(cases, answers)) == [(case, "yes" if case in TRUE else "no") for case in cases]


@pytest.mark.parametrize("board", ["linux", "qemu"])
def test_branches_loops_and_jumps(shell, board):
    session = shell({**FILES, **scripts(FLOWS)}, board=board)
    session.run("echo -off")
    printed = {text: " ".join(session.run(f"{n}.nsh").split()) for n, text in enumerate(FLOWS)}
    assert printed == FLOWS


def test_a_mistake_stops_the_script(shell):
    session = shell(scripts(f"{text};echo never" for text, *_ in MISTAKES), board="linux")
    session.run("echo -off")
    for n, (text, complaint, line) in enumerate(MISTAKES):
        assert session.run(f"{n}.nsh") == f"{complaint}\n{STOPPED.format(line)}", text


def test_shift_reaches_every_argument(script):
    text = ':next\nif not %1 == "" then\necho %1\nshift\ngoto next\nendif\nshift\necho %0'
    numbers = [str(n) for n in range(1, 13)]
    printed = script(text, arguments=" ".join(numbers), board="linux")
    assert printed.splitlines() == [*numbers, "shift: Too few arguments", "12"]


def test_exit_with_b_leaves_one_script_and_keywords_keep_its_code(script):
    inner = "for %a in x\nexit /b 5\nendfor\necho never"
    outer = "inner\nstall 0x10\nif 1 == 1 then\nendif\nfor %a in x\nendfor\necho %lasterror%"
    assert script(outer, {"inner.nsh": inner}, board="linux") == "0x5\n"


def test_at_the_prompt(shell):
    outside = "The command '{}' is incorrect outside of a script\n"
    aborted = "Command Error Status: Aborted\n"
    shell(board="linux").check([
        ("goto x", outside.format("Goto") + aborted),
        ("for %a in x", outside.format("for") + aborted),
        ("else x", "if: Too many arguments\n" + aborted),
        ("shift", outside.format("shift")),
        ("stall", "stall: Too few arguments\n"),
        ("stall 1z", "stall: Invalid argument - '1z'\n"),
        ("exit x", "exit: Invalid argument - 'x'\n", INVALID_PARAMETER),
    ])  # fmt: skip


def test_control_c_ends_an_endless_loop(shell):
    session = shell({"loop.nsh": "@echo -off\necho begun\n:again\ngoto again"})
    session.machine.send_line("loop")
    session.machine.expect("begun\n")
    session.machine.send(ctrl("c"))
    session.machine.expect_prompt()


def test_a_line_too_long_runs_not_at_all(shell):
    # Cut short, each would do something else: store less, or print to the screen.
    long = "x" * 9000
    lines = {"setvar.nsh": f"setvar V -bs =S{long}", "echo.nsh": f"echo {long} >a out.txt"}
    session = shell({name: f"# first\n{line}\necho never" for name, line in lines.items()})
    too_long = "The line is longer than 7999 characters, so it was not run (line number 2).\n"
    session.check([(name, too_long, BAD_BUFFER_SIZE) for name in lines])
    session.check([("setvar V", re.compile("Unable to get"))])
    assert "out.txt" not in session.disk.names()
