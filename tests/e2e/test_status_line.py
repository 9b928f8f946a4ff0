"""The status line of a long run, as a person sees it in a terminal (tmux): shown on standard error
when that is the console, rewritten once a second, cut to the console's width, taken back before
the report goes on, and never written anywhere else.

chronex runs at the fixture's terminal, from the tests' launcher, which hands it a file as
standard output or standard error where a test asks for one. The command writes hello and waits
for a file the test makes once it has seen what it looks for: however slowly the machine goes, the
run lasts until the test has looked.
"""

import re
import unittest

from harness import INTERRUPTED, INTERRUPTED_CODE, TaggedRunTestCase, emit_line, winpath
from terminal import Terminal
from test_report import checked_report

HELLO = "out:" + b"hello\r\n".hex()
# The status line of a run that has written hello and a line end, its seconds as a group.
STATUS = re.compile(r"CHRONEX : running 00:00:(\d\d) \. 7 bytes captured")


def status_at(seconds: int) -> str:
    """The status line of a run that has written hello and a line end, at that second."""
    return f"CHRONEX : running 00:00:{seconds:02d} . 7 bytes captured"


def report_bytes(screen: str) -> bytes:
    """The screen's rows as lines of a report: each with CR LF, and the empty line that ends the
    report, which the screen cannot show (the rows at the bottom are empty anyway)."""
    return screen.replace("\n", "\r\n").encode() + b"\r\n"


def elapsed_ms(elapsed: bytes) -> int:
    hours, minutes, seconds = elapsed.split(b":")
    return (int(hours) * 3600 + int(minutes) * 60) * 1000 + round(float(seconds) * 1000)


class StatusLineTest(TaggedRunTestCase):
    def setUp(self):
        super().setUp()
        self.code_file = self.folder / "code"

    def waiting(self) -> bytes:
        """The command: hello, then a wait for the test's release."""
        return emit_line(HELLO, "waitfor:" + winpath(self.release))

    def run_in_terminal(self, tail: bytes, *, stdout=False, stderr=False, width=300, height=30,
                        ctrl_c=False) -> Terminal:
        """Starts chronex with tail in a new terminal, by default wide enough for the report's
        command line (which names the test's folder) on one row; stdout or stderr sends that
        stream into self.folder/out or err."""
        return self.launch(tail, *(["-ctrlc", "1"] if ctrl_c else []), terminal=True,
                           stdout=stdout, stderr=stderr, width=width, height=height)

    def finished(self, terminal=None) -> int:
        """chronex's exit code, once it has ended."""
        return super().finished()[0]

    def screen_when(self, terminal: Terminal, condition, what: str) -> str:
        screen = terminal.wait_for_screen(condition, 30)
        self.assertIsNotNone(screen, f"never shown: {what}; last screen "
                                     f"{terminal.screen_text()!r}")
        return screen

    def status_after(self, terminal: Terminal, after: int, width=None) -> int:
        """Waits for the status of a second later than `after` and checks that it is all the
        screen shows, cut to width less one column: one row, where the cursor stood. Its
        second."""
        def later(text):
            found = STATUS.search(text) if width is None else re.search(r"00:00:(\d\d)", text)
            return found is not None and int(found.group(1)) > after
        screen = self.screen_when(terminal, later, f"a status after second {after}")
        seconds = int(re.search(r"00:00:(\d\d)", screen).group(1))
        line = status_at(seconds) if width is None else status_at(seconds)[:width - 1]
        self.assertEqual(screen, line + "\n")
        return seconds

    def test_stdout_into_a_file_shows_the_status_and_leaves_nothing_behind(self):
        terminal = self.run_in_terminal(self.waiting(), stdout=True)
        # Rewritten in place a second later.
        self.status_after(terminal, self.status_after(terminal, 0))
        self.release_run()
        self.assertEqual(self.finished(), 0)
        self.screen_when(terminal, lambda text: text == "", "an empty screen")
        parts = checked_report(self, (self.folder / "out").read_bytes(), 0)
        self.assertEqual((parts["output"], parts["status"]), (b"hello\r\n", b"0"))

    def test_stdout_and_stderr_the_console_end_with_the_report_exactly(self):
        terminal = self.run_in_terminal(self.waiting())
        self.screen_when(terminal, STATUS.search, "a status")
        self.release_run()
        self.assertEqual(self.finished(), 0)
        screen = self.screen_when(terminal, lambda text: "ERRORLEVEL" in text, "the report")
        self.assertNotIn("running", screen)
        parts = checked_report(self, report_bytes(screen), 0)
        self.assertEqual((parts["output"], parts["status"]), (b"hello\r\n", b"0"))

    def test_stderr_into_a_file_gets_no_status_at_all(self):
        # A run of known length, well past the second after which a status would show.
        terminal = self.run_in_terminal(emit_line(HELLO, "sleep:3000"), stderr=True)
        self.assertEqual(self.finished(), 0)
        screen = self.screen_when(terminal, lambda text: "ERRORLEVEL" in text, "the report")
        # Nothing of a status ever reached the terminal, not even for a moment.
        self.assertNotIn(b"running", terminal.received())
        self.assertEqual((self.folder / "err").read_bytes(), b"")
        checked_report(self, report_bytes(screen), 0)

    def test_a_command_shorter_than_a_second_shows_nothing(self):
        # Whether the run took less than a second is the report's to say (the status line and
        # the elapsed time read one clock): a run that a loaded machine made longer shows
        # nothing of the rule, and is made again.
        for _ in range(3):
            terminal = self.run_in_terminal(emit_line(HELLO), stdout=True)
            self.assertEqual(self.finished(), 0)
            parts = checked_report(self, (self.folder / "out").read_bytes(), 0)
            if elapsed_ms(parts["elapsed"]) < 1000:
                self.assertNotIn(b"running", terminal.received())
                return
        self.skipTest("three runs of a command that ends at once each took a second or more")

    def test_cut_to_the_console_width_less_one_column(self):
        terminal = self.run_in_terminal(self.waiting(), stdout=True, width=29)
        # 28 columns, on one row: no wrap, also once rewritten.
        self.status_after(terminal, self.status_after(terminal, 0, width=29), width=29)
        self.release_run()
        self.assertEqual(self.finished(), 0)
        self.screen_when(terminal, lambda text: text == "", "an empty screen")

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
                self.screen_when(terminal, STATUS.search, "a status")
                go.touch()
                self.assertEqual(self.finished(terminal), 0)
                # The echo where it was written, after the status, which is gone.
                blanked = " " * len(status_at(1)) + typed + "\n"
                self.screen_when(terminal, lambda text: text == blanked, repr(blanked))
                self.assertNotIn(b"running", terminal.received().partition(typed.encode())[2])
                parts = checked_report(self, (self.folder / "out").read_bytes(), 0)
                self.assertEqual(parts["output"], b"hello\r\n")

    def test_a_command_that_redraws_a_row_above_leaves_the_status_blanked_on_its_own_row(self):
        # A progress display goes back up to redraw its line: the cursor is then above the
        # status, on a row that does not hold it. The status is looked for from the row it was
        # written on, blanked there, and shows no more.
        go = self.folder / "go"
        first = "console:" + b"progress 1\r\n".hex()
        redraw = "above:1:" + b"progress 2".hex()
        terminal = self.run_in_terminal(
            emit_line(first, HELLO, f"waitfor:{winpath(go)}", redraw, "sleep:2500"),
            stdout=True)
        self.screen_when(terminal, lambda text: re.fullmatch("progress 1\n" + STATUS.pattern
                                                             + "\n", text), "a status below")
        go.touch()
        self.assertEqual(self.finished(), 0)
        self.screen_when(terminal, lambda text: text == "progress 2\n", "progress 2 alone")
        self.assertNotIn(b"running", terminal.received().partition(b"progress 2")[2])
        parts = checked_report(self, (self.folder / "out").read_bytes(), 0)
        self.assertEqual(parts["output"], b"hello\r\n")

    def test_a_prompt_without_a_line_end_keeps_the_status_away(self):
        # The command asks a question on the console and waits past the second after which a
        # status would show: the status's carriage return would wipe the question out. The
        # status never shows, and the question stays whole at its row's start. A loaded machine
        # may have shown the status before the question came (then the question moves the
        # cursor and ends it, which is another test's): such a run is made again.
        prompt = b"Continue (y/n)?"
        for _ in range(3):
            self.code_file.unlink(missing_ok=True)
            terminal = self.run_in_terminal(
                emit_line(HELLO, "console:" + prompt.hex(), "sleep:2500"), stdout=True)
            self.assertEqual(self.finished(), 0)
            before, asked, after = terminal.received().partition(prompt)
            self.assertTrue(asked, "the question never reached the terminal")
            if b"running" in before:
                continue
            self.assertNotIn(b"running", after)
            self.screen_when(terminal, lambda text: text == prompt.decode() + "\n",
                             "the question alone")
            parts = checked_report(self, (self.folder / "out").read_bytes(), 0)
            self.assertEqual(parts["output"], b"hello\r\n")
            return
        self.skipTest("in three runs the status showed before the command asked its question")

    def test_ctrl_c_during_the_status_erases_it_before_the_report(self):
        terminal = self.run_in_terminal(self.waiting(), ctrl_c=True)
        self.screen_when(terminal, STATUS.search, "a status")
        self.ctrl_c()
        self.assertEqual(self.finished(), INTERRUPTED_CODE)
        screen = self.screen_when(terminal, lambda text: "were ended" in text, "the report")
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
