"""The report at the edges of a run: the report shown on a console whose characters take more than
one byte, and a Ctrl+C that comes while the command is being started.

A person sees the console through a terminal: these tests run Wine in a pseudo-terminal of their
own (wide, so that no line wraps) and read what reaches the terminal, as the screen shows it.
"""

import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import tempfile
import termios
import time
import unittest
from pathlib import Path

from harness import (BUILD, DEFAULT_TIMEOUT, LAUNCH, PREFIX, SCRATCH, WINE_RUN, TaggedRunTestCase,
                     WineTestCase, chronex_line, emit_line, prefix_for, tagged_processes, wait_for,
                     wine_env, winpath)
from test_report import checked_report

# What a terminal does rather than shows: control sequences (the console hides the cursor while it
# writes, and shows it again after each write), and the carriage return of every line end.
CONTROL = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\r")

INTERRUPTED = -1073741510  # 0xC000013A
# chronex, but for a pause of 3 s between the interpreter's creation and its start (tests/CMakeLists.txt).
CHRONEX_PAUSE = BUILD / "chronexpause.exe"


class Terminal:
    """Wine under a pseudo-terminal of 1000 columns: a console for the programs it runs, whose
    screen is what the terminal receives."""

    def __init__(self, args, locale):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 1000, 0, 0))
        try:
            self.process = subprocess.Popen(
                args, stdin=slave, stdout=slave, stderr=slave, env=wine_env(locale),
                start_new_session=True,
                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        finally:
            os.close(slave)
        self.screen = b""

    def read_until(self, wanted: bytes, timeout=DEFAULT_TIMEOUT) -> bool:
        """Reads what the terminal receives until wanted has come or the terminal has closed."""
        deadline = time.monotonic() + timeout
        while wanted not in self.screen and time.monotonic() < deadline:
            # A process that keeps the terminal open without writing must not hold the test.
            if not select.select([self.master], [], [], 0.1)[0]:
                continue
            try:
                piece = os.read(self.master, 65536)
            except OSError:  # every program on the terminal has ended
                break
            if not piece:
                break
            self.screen += piece
        return wanted in self.screen

    def finish(self) -> bytes:
        """Everything the terminal receives until it closes, the programs on it ended."""
        self.read_until(b"\0never\0")
        self.process.wait(timeout=DEFAULT_TIMEOUT)
        os.close(self.master)
        return self.screen


class ConsoleCharactersTest(WineTestCase):
    def shown(self, tail: bytes, code_page: int, locale="en_US.UTF-8") -> str:
        """What a terminal shows of chronex's report, standard output the console in this
        code page."""
        SCRATCH.mkdir(parents=True, exist_ok=True)
        folder = Path(tempfile.mkdtemp(dir=SCRATCH))
        (folder / "line.cmdline").write_bytes(chronex_line(tail))
        terminal = Terminal([str(WINE_RUN), "--prefix", str(prefix_for(locale)), str(LAUNCH),
                             "-cmdfile", winpath(folder / "line.cmdline"), "-conscp",
                             str(code_page), "-codefile", winpath(folder / "code")], locale)
        screen = terminal.finish()
        self.assertEqual((folder / "code").read_bytes(), b"0")
        return CONTROL.sub("", screen.decode("utf-8", errors="replace"))

    def test_characters_across_the_buffers_show_whole(self):
        # The captured output at a UTF-8 console: x and 200 e-acute (the 128th begins at byte
        # 255 of the line), then 100 euro signs of three bytes (the 86th begins at byte 255).
        # Typed from a file: the interpreter refuses a command line that long.
        SCRATCH.mkdir(parents=True, exist_ok=True)
        text = Path(tempfile.mkdtemp(dir=SCRATCH)) / "text.txt"
        text.write_bytes(("x" + "é" * 200 + "\r\n" + "€" * 100).encode("utf-8"))
        screen = self.shown(b"type " + winpath(text).encode(), 65001)
        self.assertNotIn("\ufffd", screen)
        self.assertIn("\n" + "x" + "é" * 200 + "\n" + "€" * 100 + "\n", screen)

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

    def test_ctrl_c_before_the_interpreter_runs_keeps_the_command_from_running(self):
        # The interpreter exists, suspended, for 3 s before it is let run: a Ctrl+C then ends it
        # before the command has done anything, and the report comes as for any interruption.
        tail = emit_line("pad:" + self.tag.decode(), "touch:" + winpath(self.started),
                         "out:" + b"ran".hex())
        (self.folder / "line.cmdline").write_bytes(chronex_line(tail, CHRONEX_PAUSE))
        terminal = Terminal([str(WINE_RUN), "--prefix", str(PREFIX), str(LAUNCH), "-cmdfile",
                             winpath(self.folder / "line.cmdline"), "-stdout",
                             winpath(self.folder / "out"), "-stderr", winpath(self.folder / "err"),
                             "-codefile", winpath(self.folder / "code"), "-ctrlc", "1"],
                            "en_US.UTF-8")
        self.assertTrue(wait_for(self.interpreter_made), "no interpreter was made")
        os.write(terminal.master, b"\x03")
        terminal.finish()
        read = lambda name: (self.folder / name).read_bytes()
        self.assertEqual(int(read("code")), 0xC000013A)
        parts = checked_report(self, read("out"), INTERRUPTED, name=b"CHRONEXPAUSE")
        self.assertEqual((parts["output"], parts["status"]), (b"", str(INTERRUPTED).encode()))
        self.assertBytes(read("err"), b"CHRONEXPAUSE: the run was interrupted by Ctrl+C: the "
                                      b"command and the processes it started were ended\r\n",
                         "standard error")
        self.assertFalse(self.started.exists(), "the command ran")
        self.assertTrue(wait_for(lambda: not tagged_processes(self.tag)), "processes left")


if __name__ == "__main__":
    unittest.main()
