"""A shell to type lines into, so that a test can be a table of lines and what they print.

def test_echo(shell):
    session = shell({"in.txt": "text", "probe.efi": Image("ShellProbe")})
    session.check([("type in.txt", "text\\n"), ("echo a >a out.txt", ""), ("type no", ..., 14)])
    assert session.disk.read("out.txt") == b"a\\r\\n"
"""

import dataclasses
import re
import struct
import uuid
import zlib

from .machine import COLUMNS

WRAPPED_ROW = re.compile(f"^(.{{{COLUMNS}}})\n", re.MULTILINE)
VARIABLE_VENDOR = "0A1B2C3D-1111-2222-3333-444455556666"  # the tests' own
NON_VOLATILE, BOOT_SERVICE = 1, 2  # attributes of a variable


def saved_variable(
    name, data, attributes=NON_VOLATILE | BOOT_SERVICE, sizes=None, end="\0", odd=False
):
    """One record of VARIABLE_VENDOR in the file that `dmpstore -s` writes and `dmpstore -l` reads.
    A damaged one has other `sizes` of its name and data, its name another `end`, or an `odd` byte
    more after its name."""
    text = (name + end).encode("utf-16-le") + b"\0" * odd
    body = struct.pack("<II", *(sizes or (len(text), len(data)))) + text
    body += uuid.UUID(VARIABLE_VENDOR).bytes_le + struct.pack("<I", attributes) + data
    return body + struct.pack("<I", zlib.crc32(body))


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
