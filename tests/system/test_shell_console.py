"""The shell on a terminal: start-up, the line editor, scrolling, page breaks and control keys."""

import re

from harness import Image, Key, ctrl
from harness.status import ABORTED_BY_USER, BAD_BUFFER_SIZE

PROBE = {"probe.efi": Image("ShellProbe")}
PROMPT = "FS0:\\> "


def cursor(machine):
    return machine.screen.cursor.y, machine.screen.cursor.x


def expect_line(machine, text, at):
    """Waits for the screen to end with the prompt and `text`, with the cursor on character `at`."""
    line = PROMPT + text
    rows = [line[start : start + 80].rstrip() for start in range(0, len(line), 80)]

    def shown():
        row, column = cursor(machine)
        first = row - (len(PROMPT) + at) // 80
        below = machine.lines[first:]
        return column == (len(PROMPT) + at) % 80 and below == rows + [""] * (len(below) - len(rows))

    machine.wait_until(shown)


def test_the_shell_greets_counts_down_and_runs_the_start_up_script(boot, fat_disk):
    machine = boot(disks=[fat_disk({"startup.nsh": "@echo started [%cwd%]"})])
    machine.expect("UEFI Interactive Shell v2.2\nBrov\n")
    machine.expect(re.compile(r"UEFI v2\.\d+ \(.+, 0x\w{8}\)\n"))
    for seconds in 5, 4, 3, 2, 1:
        machine.expect(f"Press ESC in {seconds} seconds to skip startup.nsh")
    assert machine.expect_prompt().endswith("\nstarted []\n")


def test_escape_skips_the_start_up_script(boot, fat_disk):
    machine = boot(disks=[fat_disk({"startup.nsh": "@echo started"})])
    machine.expect("Press ESC")
    machine.send(Key.ESC)
    assert "started" not in machine.expect_prompt()
    assert machine.text.endswith("Shell> ")


def test_a_message_is_coloured_on_the_background_in_force(shell):
    session = shell()
    session.run("cls 1")
    session.run("ls a b")
    rows = session.machine.screen.buffer

    def colours(row, start, end):
        return {(rows[row][x].fg, rows[row][x].bold, rows[row][x].bg) for x in range(start, end)}

    assert "".join(rows[1][x].data for x in range(23)) == "ls: Too many arguments."
    assert colours(1, 0, 2) == {("white", True, "blue")}  # the command's name
    assert colours(1, 2, 23) == {("white", False, "blue")}
    assert colours(2, 0, 6) == {("brown", True, "blue")}  # the prompt, in yellow


def test_editing_keys(shell):
    session = shell(PROBE)
    session.run("probe count 30")  # so that a long line scrolls the screen
    long = "%N" + "x" * 160
    steps = [
        (["cho ac", Key.LEFT, "b", Key.HOME, Key.LEFT, Key.BACKSPACE, "e"], "echo abc", 1),
        ([Key.END, Key.RIGHT, Key.DELETE, Key.LEFT, Key.LEFT, Key.DELETE], "echo ac", 6),
        ([Key.INSERT, "XYZ", Key.INSERT, Key.BACKSPACE], "echo aXY", 8),
        ([long, Key.HOME, "@"], "@echo aXY" + long, 1),
        ([Key.DELETE, Key.END, Key.BACKSPACE], "@cho aXY" + long[:-1], 169),
        ([Key.ESC], "", 0),
        ([Key.UP, Key.UP, Key.UP], "fs0:", 4),
        ([Key.DOWN, Key.DOWN], "probe count 30", 14),
        (["y" * 2000, Key.LEFT], "probe count 30" + "y" * 1898, 1911),
    ]
    for keys, text, at in steps:
        session.machine.send(*keys)
        expect_line(session.machine, text, at)


def test_a_line_longer_than_the_screen_is_not_run(shell):
    session = shell()
    assert session.run("echo " + "y" * 1907) == "y" * 1907 + "\n"  # as long as a line can be
    machine = session.machine
    typed = "echo " + "z" * 2000
    machine.send_line(typed)
    machine.expect("The line is longer than the screen can hold, so it was not run.\n")
    assert "z" not in machine.expect_prompt()
    assert session.last_error() == BAD_BUFFER_SIZE
    machine.send(Key.UP, Key.UP)
    expect_line(machine, typed[:1912], 1912)
    machine.send(Key.ESC, typed, Key.BACKSPACE * 7, "!!", Key.ENTER)  # shortened in sight of it
    assert machine.expect_prompt().replace("\n", "").endswith("z" * 1900 + "!!")


def test_tab_offers_each_name_in_turn(shell):
    machine = shell({"d/a file": "", "d/b": "", "d/also": None}).machine
    steps = [
        (["type d\\a", Key.TAB], 'type d\\"a file"'),
        ([Key.TAB], "type d\\also"),
        ([Key.TAB], 'type d\\"a file"'),
        ([" none", Key.TAB, "!"], 'type d\\"a file" none!'),
        ([Key.BACKSPACE * 30, "CD fs0:\\d\\", Key.TAB, Key.TAB, "!"], "CD fs0:\\d\\also!"),
    ]
    for keys, text in steps:
        machine.send(*keys)
        expect_line(machine, text, len(text))


def test_f7_lists_the_last_32_lines(shell):
    session = shell()
    for number in range(1, 34):
        session.run(f"echo {number}")
    machine = session.machine
    machine.send("echo unfinished", Key.F7)
    machine.expect("Press ENTER to continue:")
    listed = machine.before
    machine.send(Key.ENTER)
    listed += machine.expect_prompt()
    assert re.findall(r"(\d+)\. echo (\d+)", listed) == [(f"{n}", f"{n + 1}") for n in range(1, 33)]


def test_the_page_keys_show_earlier_screens(shell):
    session = shell(PROBE)
    session.run("probe count 100")
    machine = session.machine
    live = machine.lines, cursor(machine)
    for keys, top in (Key.PAGE_UP * 2, 53), (Key.PAGE_DOWN, 65), (Key.PAGE_UP * 9, 27):
        machine.send(keys)
        machine.wait_until(lambda: machine.lines == [f"line {top + row}" for row in range(25)])
    machine.send(Key.END)
    machine.wait_until(lambda: (machine.lines, cursor(machine)) == live)


def test_a_page_break_comes_after_24_rows(shell):
    session = shell({"long.txt": "".join(f"{n:0100}\r\n" for n in range(40))})
    machine = session.machine
    machine.send_line("type -b long.txt")
    machine.expect("long.txt\n")
    for key in Key.ENTER, "q":
        machine.expect("Press ENTER to continue or 'Q' break:")
        assert machine.before.count("\n") == 24
        machine.send(key)
        machine.expect("\n")
    assert machine.expect_prompt() == ""
    assert session.run("echo again") == "again\n"


def test_control_s_holds_the_output_and_control_c_breaks(shell):
    session = shell(PROBE)
    machine = session.machine
    machine.send_line("probe spin")
    machine.expect("spin\nspin\n")
    machine.send(ctrl("s"))
    machine.wait_for_idle()
    machine.send(" ")
    machine.send(ctrl("c"))
    machine.expect_prompt()
    assert session.last_error() == ABORTED_BY_USER


def test_control_c_ends_a_script_after_its_line(shell):
    session = shell({"loop.nsh": "@echo more\n" * 20000 + "@echo finished"})
    session.machine.send_line("loop")
    session.machine.expect("more\n")
    session.machine.send(ctrl("c"))
    assert "finished" not in session.machine.expect_prompt()
