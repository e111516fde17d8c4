"""The setup screens as their user works them.

setup = SetupScreen(machine).expect_title("Front Page")
setup.enter("Boot Maintenance Manager")
setup.fill("Auto Boot Time-out", "7")
setup.save()
assert setup.value("Auto Boot Time-out") == "7"
"""

import re

from .keys import Key
from .machine import MachineError

POINTER = "►"
BOX_POINTER = f"│ {POINTER}"
FIRST_LIST_ROW, FIRST_HELP_ROW, HELP_ROWS = 2, 20, 3


def _single_blanks(text):
    return " ".join(text.split())


class SetupScreen:
    """Each step returns when the browser has drawn its answer. A row is named by how it begins."""

    def __init__(self, machine):
        self.machine = machine

    @classmethod
    def from_shell(cls, machine):
        """Types `exit` at the shell's prompt, which opens the front page."""
        __tracebackhide__ = True
        machine.send_line("exit")
        return cls(machine).expect_title("Front Page")

    # Reading

    @property
    def title(self):
        return self.machine.lines[0].strip()

    @property
    def rows(self):
        """The banners and the visible part of the list, with single blanks and no empty lines."""
        lines = self.machine.lines[FIRST_LIST_ROW : FIRST_HELP_ROW - 1]
        return [row for line in lines if (row := _single_blanks(line.strip(f" ─{POINTER}")))]

    @property
    def help(self):
        return _single_blanks(" ".join(self.machine.lines[FIRST_HELP_ROW:][:HELP_ROWS]))

    @property
    def highlighted(self):
        """The highlighted row of the open box, else of the form."""
        text = "\n".join(self.machine.lines)
        in_box = re.search(f"{BOX_POINTER}(.*?)[▲▼]?│", text)
        match = in_box or re.search(f"{POINTER}(.*)", text)
        return _single_blanks(match[1]) if match else ""

    def value(self, row):
        """The answer of a question, without its brackets: "X" or "" for a check box."""
        self.select(row)
        answer = self.highlighted.removeprefix(_single_blanks(row))
        return re.sub(r"^.*?[\[<](.*)[\]>]$", r"\1", answer).strip()

    def expect_title(self, title):
        __tracebackhide__ = True
        self.machine.wait_until(lambda: self.title == title and self._at_rest())
        return self

    # Working

    def press(self, key):
        """For a key that the browser answers. Use machine.send for one that ends it."""
        __tracebackhide__ = True
        self.machine.wait_until(self._at_rest)
        seen = len(self.machine.text)
        self.machine.send(key)
        self.machine.wait_until(lambda: len(self.machine.text) > seen and self._at_rest())

    def select(self, row):
        """Moves the highlight, which wraps around at the end of a list."""
        __tracebackhide__ = True
        self.machine.wait_until(self._at_rest)
        seen = set()
        while not self.highlighted.startswith(_single_blanks(row)):
            if (picture := tuple(self.machine.lines)) in seen:
                raise MachineError(f"no row begins with {row!r}:\n" + "\n".join(picture))
            seen.add(picture)
            self.press(Key.DOWN)

    def enter(self, row, message=None):
        """Follows a goto, runs an action, toggles a check box, or opens a question's box.

        `message` is one that the form's driver is expected to show. It is dismissed.
        """
        __tracebackhide__ = True
        self.select(row)
        if message:
            self.machine.send(Key.ENTER)
            self._dismiss(message)
        else:
            self.press(Key.ENTER)

    def walk(self, *rows):
        """Enters each row in turn, as a path through the pages."""
        __tracebackhide__ = True
        for row in rows:
            self.enter(row)

    def leave_by(self, row):
        """Enters a row that boots, resets or ends the browser, and waits for nothing."""
        __tracebackhide__ = True
        self.select(row)
        self.machine.send(Key.ENTER)

    def pick(self, row, option):
        __tracebackhide__ = True
        self.enter(row)
        self.enter(option)

    def fill(self, row, text, message=None):
        """Replaces a text or a number with one within its limits."""
        __tracebackhide__ = True
        self.enter(row)
        self.machine.send(Key.DELETE, text, Key.ENTER)
        if message:
            self._dismiss(message)
        self.machine.wait_until(lambda: self._at_rest() and self.machine.screen.cursor.hidden)

    def save(self):
        __tracebackhide__ = True
        self.press(Key.F10)

    def back(self):
        """With unsaved changes, enter "Save the changes" or "Discard the changes" next."""
        __tracebackhide__ = True
        self.press(Key.ESC)

    def back_to(self, title):
        """Goes back page by page to the one with that title."""
        __tracebackhide__ = True
        while self.title != title:
            self.back()

    def _dismiss(self, message):
        __tracebackhide__ = True
        self.machine.expect_screen(message)
        self.machine.send(Key.ENTER)
        self.machine.wait_until(lambda: self._at_rest() and message not in str(self.machine.lines))

    def _at_rest(self):
        """The browser ends each picture by putting the cursor in the corner or in a text box."""
        screen = self.machine.screen
        if screen.cursor.hidden:
            return (screen.cursor.x, screen.cursor.y) == (screen.columns - 1, screen.lines - 1)
        return "←→" in screen.display[-1]
