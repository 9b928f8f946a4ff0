"""The status line of a long run, as a person sees it in a terminal (tmux): shown on standard error
when that is the console, rewritten once a second, cut to the console's width, taken back before
the report goes on, and never written anywhere else.

chronex runs from the tests' launcher in the pane, which hands it a file as standard output or
standard error where a test asks for one, and writes its whole exit code to a file.
"""

import tempfile
import time
import unittest
from pathlib import Path

from harness import (DEFAULT_TIMEOUT, LAUNCH, PREFIX, SCRATCH, WINE_RUN, WineTestCase,
                     chronex_line, emit_line, wine_env, winpath)
from terminal import Terminal
from test_report import checked_report

INTERRUPTED = -1073741510  # 0xC000013A
HELLO = "out:" + b"hello\r\n".hex()


def status_at(seconds: int) -> str:
    """The status line of a run that has written hello and a line end, at that second."""
    return f"CHRONEX : running 00:00:{seconds:02d} . 7 bytes captured"


def report_bytes(screen: str) -> bytes:
    """The screen's rows as lines of a report: each with CR LF, and the empty line that ends the
    report, which the screen cannot show (the rows at the bottom are empty anyway)."""
    return screen.replace("\n", "\r\n").encode() + b"\r\n"


class StatusLineTest(WineTestCase):
    def setUp(self):
        SCRATCH.mkdir(parents=True, exist_ok=True)
        self.folder = Path(tempfile.mkdtemp(dir=SCRATCH))
        self.code_file = self.folder / "code"

    def run_in_terminal(self, tail: bytes, *, stdout=False, stderr=False, width=120, height=30,
                        ctrl_c=False) -> Terminal:
        """Starts chronex with tail in a new terminal; stdout or stderr sends that stream into
        self.folder/out or err. Cleaned up after the test."""
        cmdfile = self.folder / "line.cmdline"
        cmdfile.write_bytes(chronex_line(tail))
        command = [WINE_RUN, "--prefix", PREFIX, LAUNCH, "-cmdfile", winpath(cmdfile),
                   "-codefile", winpath(self.code_file)]
        if stdout:
            command += ["-stdout", winpath(self.folder / "out")]
        if stderr:
            command += ["-stderr", winpath(self.folder / "err")]
        if ctrl_c:
            command += ["-ctrlc", "1"]
        terminal = Terminal(command, wine_env(), width=width, height=height)
        self.addCleanup(terminal.close)
        return terminal

    def finished(self, terminal: Terminal) -> int:
        """chronex's exit code, once it has ended; the screen is then final."""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not (self.code_file.exists() and self.code_file.read_bytes()):
            self.assertLess(time.monotonic(), deadline, f"no end: {terminal.screen_text()!r}")
            time.sleep(0.05)
        return int(self.code_file.read_bytes())

    def assertStatusShown(self, terminal: Terminal, expected: str) -> str:
        screen = terminal.wait_for_screen(lambda text: expected in text, DEFAULT_TIMEOUT / 2)
        self.assertIsNotNone(screen, f"never shown: {expected!r}; last screen "
                                     f"{terminal.screen_text()!r}")
        return screen

    def test_stdout_into_a_file_shows_the_status_and_leaves_nothing_behind(self):
        terminal = self.run_in_terminal(emit_line(HELLO, "sleep:4000"), stdout=True)
        screen = self.assertStatusShown(terminal, status_at(2))
        # The line alone, on the row where the cursor stood.
        self.assertEqual(screen, status_at(2) + "\n")
        self.assertEqual(self.finished(terminal), 0)
        self.assertEqual(terminal.screen_text(), "")
        parts = checked_report(self, (self.folder / "out").read_bytes(), 0)
        self.assertEqual((parts["output"], parts["status"]), (b"hello\r\n", b"0"))

    def test_stdout_and_stderr_the_console_end_with_the_report_exactly(self):
        terminal = self.run_in_terminal(emit_line(HELLO, "sleep:4000"))
        self.assertStatusShown(terminal, status_at(2))
        self.assertEqual(self.finished(terminal), 0)
        screen = terminal.screen_text()
        self.assertNotIn("running", screen)
        parts = checked_report(self, report_bytes(screen), 0)
        self.assertEqual((parts["output"], parts["status"]), (b"hello\r\n", b"0"))

    def test_stderr_into_a_file_gets_no_status_at_all(self):
        terminal = self.run_in_terminal(emit_line(HELLO, "sleep:3000"), stderr=True)
        self.assertEqual(self.finished(terminal), 0)
        # Nothing of a status ever reached the terminal, not even for a moment.
        self.assertNotIn(b"running", terminal.received())
        self.assertEqual((self.folder / "err").read_bytes(), b"")
        checked_report(self, report_bytes(terminal.screen_text()), 0)

    def test_a_command_shorter_than_a_second_shows_nothing(self):
        terminal = self.run_in_terminal(emit_line(HELLO, "sleep:300"))
        self.assertEqual(self.finished(terminal), 0)
        self.assertNotIn(b"running", terminal.received())
        checked_report(self, report_bytes(terminal.screen_text()), 0)

    def test_cut_to_the_console_width_less_one_column(self):
        terminal = self.run_in_terminal(emit_line(HELLO, "sleep:3000"), stdout=True, width=29)
        # 28 columns, on one row: no wrap.
        self.assertStatusShown(terminal, status_at(1)[:28])
        screen = terminal.wait_for_screen(lambda text: "00:00:02" in text, DEFAULT_TIMEOUT / 2)
        self.assertEqual(screen, status_at(2)[:28] + "\n")
        self.assertEqual(self.finished(terminal), 0)
        self.assertEqual(terminal.screen_text(), "")

    def test_a_line_echoed_on_the_console_ends_the_status_where_it_stands(self):
        # A command that reads the console echoes what is typed there, Enter included, and the
        # cursor leaves the status's place. The status is blanked where it stands and shows no
        # more, where a carriage return would write it again on the cursor's row and leave the
        # old one behind. Under Wine a command cannot read chronex's console, and a line typed
        # while no one reads is echoed by the terminal itself, which the console never learns of:
        # emit.exe writes the echo through the console instead.
        typed = "typed line"
        echo = "console:" + (typed + "\r\n").encode().hex()
        first = "console:" + b"a line before\r\n".hex()
        # On a row of its own; on the last row of a console as high as its window, where the line
        # end scrolls the status up a row (the cursor stays on the row, at its start).
        for height, before in ((30, []), (2, [first])):
            with self.subTest(height=height):
                go = self.folder / f"go{height}"
                self.code_file.unlink(missing_ok=True)
                terminal = self.run_in_terminal(
                    emit_line(*before, HELLO, f"waitfor:{winpath(go)}", echo, "sleep:2500"),
                    stdout=True, height=height)
                self.assertStatusShown(terminal, status_at(1))
                go.touch()
                self.assertEqual(self.finished(terminal), 0)
                # The echo where it was written, after the status, which is gone.
                self.assertEqual(terminal.screen_text(), " " * len(status_at(1)) + typed + "\n")
                self.assertNotIn(b"running", terminal.received().partition(typed.encode())[2])
                parts = checked_report(self, (self.folder / "out").read_bytes(), 0)
                self.assertEqual(parts["output"], b"hello\r\n")

    def test_ctrl_c_during_the_status_erases_it_before_the_report(self):
        terminal = self.run_in_terminal(emit_line(HELLO, "sleep:8000"), ctrl_c=True)
        self.assertStatusShown(terminal, status_at(1))
        terminal.ctrl_c()
        self.assertEqual(self.finished(terminal), 0xC000013A)
        screen = terminal.screen_text()
        self.assertNotIn("running", screen)
        report, _, after = screen.partition("ERRORLEVEL = ")
        line, _, rest = after.partition("\n")
        parts = checked_report(self, report_bytes(report + "ERRORLEVEL = " + line + "\n"),
                               INTERRUPTED)
        self.assertEqual(parts["output"], b"hello\r\n")
        self.assertEqual(rest, "\nCHRONEX: the run was interrupted by Ctrl+C: the command and the "
                               "processes it started were ended\n")


if __name__ == "__main__":
    unittest.main()
