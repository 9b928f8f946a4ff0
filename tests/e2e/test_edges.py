"""The report at the edges of a run: the report shown on a console whose characters take more than
one byte, and a Ctrl+C that comes while the command is being started.

A person sees the console through a terminal: these tests run chronex at a terminal of the
fixture's (wide, so that no line wraps) and read what reaches it, as the screen shows it.
"""

import re
import unittest
from pathlib import Path

from harness import (BUILD, INTERRUPTED, INTERRUPTED_CODE, TaggedRunTestCase, emit_line,
                     tagged_processes, wait_for, winpath)
from test_report import checked_report

# What a terminal does rather than shows: control sequences (the console hides the cursor while it
# writes, and shows it again after each write), and the carriage return of every line end.
CONTROL = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\r")
# The report's last line, the end of what a run writes to the terminal.
LAST_LINE = re.compile(rb"ERRORLEVEL = -?\d+ \[-?\d+\]")

# chronex, but for a pause between the interpreter's creation and its start, until a Ctrl+C comes
# or the file CHRONEX_START_PAUSE_FILE names exists (tests/CMakeLists.txt).
CHRONEX_PAUSE = BUILD / "chronexpause.exe"


class ConsoleCharactersTest(TaggedRunTestCase):
    def shown(self, tail: bytes, code_page: int, locale="en_US.UTF-8") -> str:
        """What a terminal receives of chronex's report, standard output the console in this
        code page, its control sequences left out."""
        self.launch(tail, "-conscp", str(code_page), locale=locale, terminal=True, stdout=False,
                    stderr=False, width=1000)
        self.assertEqual(self.finished()[0], 0)
        # The terminal's bytes are recorded as they pass: the last may come after the end.
        received = wait_for(lambda: LAST_LINE.search(self.terminal.received())
                            and self.terminal.received())
        self.assertTrue(received, f"no whole report: {self.terminal.received()!r}")
        return CONTROL.sub("", received.decode("utf-8", errors="replace"))

    def test_characters_across_the_buffers_show_whole(self):
        # The captured output at a UTF-8 console: x and 200 e-acute (the 128th begins at byte
        # 255 of the line), then 100 euro signs of three bytes (the 86th begins at byte 255).
        # Typed from a file: the interpreter refuses a command line that long.
        text = self.folder / "text.txt"
        text.write_bytes(("x" + "é" * 200 + "\r\n" + "€" * 100).encode("utf-8"))
        screen = self.shown(b"type " + winpath(text).encode(), 65001)
        self.assertNotIn("\ufffd", screen)
        self.assertIn("\n" + "x" + "é" * 200 + "\n" + "€" * 100 + "\n", screen)

    def test_characters_across_large_hand_overs_show_whole(self):
        # At a console the output goes in hand-overs of up to 16 KiB, each cut after a line end
        # or, in a longer line, at a character's end: 1,000 short lines of UTF-8 (22 KB), then a
        # line of 6,000 euro signs (18,000 bytes, longer than a hand-over), then a last line.
        text = self.folder / "text.txt"
        lines = "".join(f"{i:04d} caf\u00e9 \u2603\r\n" for i in range(1000))
        text.write_bytes((lines + "\u20ac" * 6000 + "\r\nend").encode("utf-8"))
        screen = self.shown(b"type " + winpath(text).encode(), 65001)
        self.assertNotIn("\ufffd", screen)
        _, short_lines, rest = screen.partition("\n" + lines.replace("\r\n", "\n"))
        self.assertTrue(short_lines, "the short lines are not all shown, in order")
        long_line, end, _ = rest.partition("\nend\n")
        self.assertTrue(end, "no last line")
        # The terminal wraps the long line at its width.
        self.assertEqual(long_line.replace("\n", ""), "\u20ac" * 6000)

    def test_double_byte_characters_across_the_buffers_show_whole(self):
        # Code page 932, the ANSI one under ja_JP: the output goes out as it came. The line is x
        # and 200 full-width b (82 82: the trail byte is a lead byte too), the 128th cut at 255.
        output = "x" + "ｂ" * 200
        screen = self.shown(emit_line("out:" + output.encode("cp932").hex()), 932,
                            locale="ja_JP.UTF-8")
        self.assertNotIn("\ufffd", screen)
        self.assertIn("\n" + output + "\n", screen)


class EarlyInterruptTest(TaggedRunTestCase):
    def interpreter_made(self) -> bool:
        """Whether the interpreter of the run is there (chronex's own command line has the tag
        too)."""
        for pid in tagged_processes(self.tag):
            try:
                if b"cmd.exe" in Path(f"/proc/{pid}/cmdline").read_bytes().lower():
                    return True
            except OSError:
                pass
        return False

    def launch_paused(self, tail: bytes):
        """chronexpause at a terminal, paused once it has made the interpreter until a Ctrl+C
        comes or the test makes self.release."""
        return self.launch(tail, "-ctrlc", "1", exe=CHRONEX_PAUSE, terminal=True,
                           env={"CHRONEX_START_PAUSE_FILE": winpath(self.release)})

    def test_ctrl_c_before_the_interpreter_runs_keeps_the_command_from_running(self):
        # The interpreter exists, suspended: a Ctrl+C then ends it before the command has done
        # anything, and the report comes as for any interruption.
        tail = emit_line("pad:" + self.tag.decode(), "touch:" + winpath(self.started),
                         "out:" + b"ran".hex())
        self.launch_paused(tail)
        self.assertTrue(wait_for(self.interpreter_made), "no interpreter was made")
        self.ctrl_c()
        code, out, err = self.finished()
        self.assertEqual(code, INTERRUPTED_CODE)
        parts = checked_report(self, out, INTERRUPTED, name=b"CHRONEXPAUSE")
        self.assertEqual((parts["output"], parts["status"]), (b"", str(INTERRUPTED).encode()))
        self.assertBytes(err, b"CHRONEXPAUSE: the run was interrupted by Ctrl+C: the command and "
                              b"the processes it started were ended\r\n", "standard error")
        self.assertFalse(self.started.exists(), "the command ran")
        self.assertTrue(wait_for(lambda: not tagged_processes(self.tag)), "processes left")

    def test_released_without_a_ctrl_c_the_command_runs(self):
        # The test build itself runs commands: what keeps the command above from running is the
        # Ctrl+C.
        tail = emit_line("pad:" + self.tag.decode(), "out:" + b"ran".hex())
        self.launch_paused(tail)
        self.assertTrue(wait_for(self.interpreter_made), "no interpreter was made")
        self.release_run()
        code, out, err = self.finished()
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(checked_report(self, out, 0, name=b"CHRONEXPAUSE")["output"], b"ran")


if __name__ == "__main__":
    unittest.main()
