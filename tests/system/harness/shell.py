"""A shell to type lines into, so that a test can be a table of lines and what they print.

def test_echo(shell):
    session = shell({"in.txt": "text", "probe.efi": Image("ShellProbe")})
    session.check([("type in.txt", "text\\n"), ("echo a >a out.txt", ""), ("type no", ..., 14)])
    assert session.disk.read("out.txt") == b"a\\r\\n"
"""

import dataclasses
import re

from .machine import COLUMNS

WRAPPED_ROW = re.compile(f"^(.{{{COLUMNS}}})\n", re.MULTILINE)


@dataclasses.dataclass(frozen=True)
class Image:
    """As a file's contents: an image of the build, in the form that the board can load."""

    name: str


class Shell:
    """machine  for keys, prompts and the screen
    disk     FS0:, to be read whenever the shell is at its prompt
    """

    def __init__(self, machine, disk):
        self.machine = machine
        self.disk = disk
        machine.enter_shell()
        self.run("fs0:")

    def run(self, line):
        """What the line prints, without colours, and with rows that the screen broke joined."""
        __tracebackhide__ = True
        machine = self.machine
        # The prompt's own column, which a form that was shown before it leaves no trace in.
        column = machine.screen.cursor.x
        machine.send_line(line)
        for _ in range((column + len(line)) // COLUMNS + 1):
            machine.expect("\n")
        return WRAPPED_ROW.sub(r"\1", machine.expect_prompt())

    def last_error(self):
        return int(self.run("echo %lasterror%"), 16)

    def check(self, steps):
        """Runs each (line, output) or (line, output, last error). An output is the exact text, a
        regular expression to be found in it, or `...` for anything."""
        __tracebackhide__ = True
        for line, expected, *last_error in steps:
            output = self.run(line)
            if isinstance(expected, re.Pattern):
                assert expected.search(output), f"{line!r} printed {output!r}"
            elif expected is not ...:
                assert output == expected, f"{line!r} printed {output!r}, not {expected!r}"
            for wanted in last_error:
                found = self.last_error()
                assert found == wanted, f"{line!r} left the last error {found}, not {wanted}"
