"""A running firmware as its user meets it: a terminal to type on and to read."""

import codecs
import os
import re
import select
import subprocess
import tempfile
import threading
import time

import pyte

# Only a failing test waits this long, so it is generous enough for a loaded host.
TIMEOUT = float(os.environ.get("KESTRY_TEST_TIMEOUT", "120"))

COLUMNS, ROWS = 80, 25
CONTROL = re.compile(r"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[^[]|\r")
UNFINISHED_CONTROL = re.compile(r"\x1b(\[[0-?]*[ -/]*)?\Z")
FATAL = re.compile(r"FATAL:.*\n")
PROMPT = re.compile(r"(?:Shell|\b\w+:(?:\\[^\n>]*)?)> \Z")
COUNTDOWN_OR_PROMPT = re.compile(f"(any other key to continue)|{PROMPT.pattern}")


class MachineError(AssertionError):
    """The machine did not do what the test waited for."""


def _pattern(wanted):
    return wanted if isinstance(wanted, re.Pattern) else re.compile(re.escape(wanted))


class Machine:
    """A process whose standard input and output are the firmware's serial line.

    Whatever is waited for is a plain text or a compiled regular expression. Every wait fails at
    once when the firmware prints a FATAL line or the process ends.

    raw     the bytes received so far
    text    the same without escape sequences and carriage returns
    before  the text that the last expect() passed over
    """

    def __init__(self, command, **popen_options):
        self.raw = bytearray()
        self.text = ""
        self.before = ""
        self._consumed = 0
        self._decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self._unfinished = ""
        self._ended = False
        self._fatal = None
        self._changed = threading.Condition()
        self._screen = pyte.Screen(COLUMNS, ROWS)
        self._terminal = pyte.ByteStream(self._screen)
        self._shown = 0
        self._errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [os.fspath(word) for word in command],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=self._errors,
            bufsize=0,
            **popen_options,
        )
        self._reader = threading.Thread(target=self._receive, daemon=True)
        self._reader.start()

    # Typing

    def send(self, *keys):
        """Types texts, bytes and Key values."""
        for key in keys:
            self.process.stdin.write(key.encode() if isinstance(key, str) else key)

    def send_line(self, line):
        self.send(line + "\r")

    # The output as a stream

    def expect(self, wanted, timeout=TIMEOUT):
        """Waits for `wanted` in the text after the previous match, and returns the new match."""
        __tracebackhide__ = True
        pattern = _pattern(wanted)
        match = self._wait(lambda: self._search(pattern), repr(wanted), timeout)
        self.before = self.text[self._consumed : match.start()]
        self._consumed = match.end()
        return match

    def expect_fatal(self, timeout=TIMEOUT):
        """Waits for a FATAL line, and returns it."""
        __tracebackhide__ = True
        return self._wait(lambda: self._fatal, "a FATAL line", timeout)

    def expect_exit(self, timeout=TIMEOUT):
        """Waits for the machine to power off."""
        __tracebackhide__ = True
        self._wait(lambda: self._ended and not self._fatal, "the power-off", timeout)
        if self.process.wait() != 0:
            raise self._failure(f"the machine ended with status {self.process.returncode}")

    # The shell

    def enter_shell(self, timeout=TIMEOUT):
        """Cuts the start-up countdown short, lets startup.nsh run, and waits for the prompt."""
        __tracebackhide__ = True
        if self._wait(lambda: self._search(COUNTDOWN_OR_PROMPT), "the shell", timeout).group(1):
            self.send(" ")
        self.expect_prompt(timeout)
        return self

    def boot_descriptions(self):
        """The descriptions of the boot options in the boot order, as bcfg lists them."""
        return re.findall(r"Desc +- (.*)", self.run("bcfg boot dump"))

    def expect_prompt(self, timeout=TIMEOUT):
        """Waits until the shell wants a command, and returns what came before the prompt."""
        __tracebackhide__ = True
        self._wait(lambda: self._search(PROMPT), "the prompt", timeout, drawn=True)
        self.expect(PROMPT, timeout)
        return self.before

    def run(self, command, timeout=TIMEOUT):
        """Runs a shell command, at the next prompt if need be, and returns what it printed."""
        __tracebackhide__ = True
        line_start = self.text.rfind("\n", 0, self._consumed) + 1
        if not PROMPT.search(self.text, line_start, self._consumed):
            self.enter_shell(timeout)
        self.send_line(command)
        self.expect("\n", timeout)
        return self.expect_prompt(timeout)

    # The output as a screen

    @property
    def screen(self):
        """The pyte screen, for its cursor, its colours (buffer[row][column]) and resize()."""
        with self._changed:
            self._terminal.feed(bytes(self.raw[self._shown :]))
            self._shown = len(self.raw)
        return self._screen

    @property
    def lines(self):
        """The rows of the screen, without trailing blanks."""
        return [row.rstrip() for row in self.screen.display]

    def expect_screen(self, *wanted, timeout=TIMEOUT):
        """Waits until the firmware has drawn a screen that shows all of `wanted` at once, and
        returns its text."""
        __tracebackhide__ = True

        def shown():
            text = "\n".join(self.screen.display)
            return text if all(_pattern(one).search(text) for one in wanted) else None

        return self._wait(shown, f"a screen with {wanted}", timeout, drawn=True)

    def wait_until(self, condition, timeout=TIMEOUT):
        """Tries `condition()` on each screen that the firmware has finished drawing, until it
        gives something true to return."""
        __tracebackhide__ = True
        return self._wait(condition, "a condition", timeout, drawn=True)

    def wait_for_idle(self, timeout=TIMEOUT):
        """Waits until the firmware has said all it had to say, and waits for an event."""
        deadline = time.monotonic() + timeout
        while not self._is_idle():
            if time.monotonic() > deadline:
                raise self._failure("the machine stays busy")

    # The end

    def close(self):
        """Pulls the plug."""
        self.process.kill()
        self.process.wait()
        self._reader.join()
        self.process.stdin.close()
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def _search(self, pattern):
        return pattern.search(self.text, self._consumed)

    def _is_idle(self):
        """Whether the firmware is waiting for an event. A kind of machine that can tell, does."""
        return True

    def _settled(self, deadline):
        """Whether the firmware has sent all that it had to: it waits for an event, and nothing
        that it sent is unread. This tells the real prompt from the one that a script echoes
        before each of its lines, and a screen from one half drawn. An ended machine sends no
        more."""
        while not self._ended:
            if self._output_pending(0):
                return False
            if self._is_idle():
                return not self._output_pending(0)
            if time.monotonic() > deadline:
                return False
        return True

    def _output_pending(self, timeout):
        return bool(select.select([self.process.stdout], [], [], timeout)[0])

    def _receive(self):
        while not self._ended and self._output_pending(None):
            with self._changed:
                data = self.process.stdout.read(1 << 16)
                self._ended = not data
                self._take(data)
                self._changed.notify_all()

    def _take(self, data):
        self.raw += data
        arrived = self._unfinished + self._decoder.decode(data)
        control = UNFINISHED_CONTROL.search(arrived)
        whole = control.start() if control else len(arrived)
        self._unfinished = arrived[whole:]

        line_start = self.text.rfind("\n") + 1
        self.text += CONTROL.sub("", arrived[:whole])
        if not self._fatal and (fatal := FATAL.search(self.text, line_start)):
            self._fatal = fatal.group().strip()

    def _wait(self, condition, what, timeout, drawn=False):
        """Waits until `condition()` gives something true, and returns it. With `drawn`, it is
        tried only once the firmware has stopped drawing: a pattern can match a screen still being
        drawn, whose rest is yet to come."""
        __tracebackhide__ = True
        deadline = time.monotonic() + timeout

        def met():
            result = condition()
            return result if result and (not drawn or self._settled(deadline)) else None

        with self._changed:
            while not (result := met()):
                why = self._fatal or (self._ended and "the machine ended")
                left = deadline - time.monotonic()
                if why or left <= 0:
                    raise self._failure(f"waiting for {what}: {why or f'{timeout:g} s passed'}")
                self._changed.wait(left)
            return result

    def _failure(self, headline):
        self._errors.seek(0)
        parts = {
            "screen": "\n".join(self.lines).rstrip(),
            "output since the last match": self.text[self._consumed :][-3000:],
            "standard error": self._errors.read().decode(errors="replace")[-6000:],
        }
        details = "".join(f"\n--- {name} ---\n{text}" for name, text in parts.items() if text)
        return MachineError(headline + details)
