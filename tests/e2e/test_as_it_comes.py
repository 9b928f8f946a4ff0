"""Item 4 as it comes: the command's output reaches chronex's standard output while the command
runs, whatever that is (a pipe, a file, a console), and whatever the reader does, the elapsed time
stays the command's own. A reader that does not read holds up the writing, never the command; a
reader that goes away ends the writing, and chronex reports the failed write once the command has
ended. Converted as it comes, the output's bytes are those of one write after the end."""

import datetime
import re
import subprocess
import tempfile
import time
import unittest

from harness import (DEFAULT_TIMEOUT, LAUNCH, PREFIX, SCRATCH, WINE_RUN, TaggedRunTestCase,
                     WineTestCase, chronex_line, emit_line, emit_pattern, run_on_console,
                     tagged_processes, wait_for, wine_env, winpath, write_cmdfile)
from test_report import checked_report, moment
from test_stress import UNHANDLED_WRITE

FIRST, SECOND = b"first\r\n", b"second\r\n"
MB = 1024 * 1024


class AsItComesTest(TaggedRunTestCase):
    def setUp(self):
        super().setUp()
        self.done = self.folder / "done"

    def popen(self, tail: bytes, **kwargs) -> subprocess.Popen:
        """chronex from the launcher with the tail, its standard output a pipe of the test's."""
        cmdfile = write_cmdfile(chronex_line(tail))
        self.addCleanup(cmdfile.unlink, missing_ok=True)
        return subprocess.Popen([str(WINE_RUN), "--prefix", str(PREFIX), str(LAUNCH), "-cmdfile",
                                 winpath(cmdfile), "-timeout", str(DEFAULT_TIMEOUT * 1000)],
                                env=wine_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, **kwargs)

    def first_wait_second(self) -> bytes:
        """A command that writes first, waits until the test releases it, then writes second."""
        return emit_line(f"pad:{self.tag.decode()}", "out:" + FIRST.hex(),
                         f"waitfor:{winpath(self.release)}", "out:" + SECOND.hex())

    def test_first_shows_before_second_is_written_in_a_pipe(self):
        with self.popen(self.first_wait_second()) as process:
            seen = b""
            while not seen.endswith(FIRST):
                line = process.stdout.readline()
                self.assertTrue(line, f"ended before first: {seen!r}")
                seen += line
            self.release_run()
            seen += process.stdout.read()
            err = process.stderr.read()
            self.assertEqual(process.wait(timeout=DEFAULT_TIMEOUT), 0)
        self.assertEqual(err, b"")
        self.assertEqual(checked_report(self, seen, 0)["output"], FIRST + SECOND)

    def test_first_shows_before_second_is_written_in_a_file(self):
        process = self.launch(self.first_wait_second())
        out = self.folder / "out"
        self.assertTrue(wait_for(lambda: out.exists() and out.read_bytes().endswith(
            b"\r\n\r\n" + FIRST)), out.read_bytes() if out.exists() else b"no file")
        self.release_run()
        code, out, err = self.finished(process)
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(checked_report(self, out, 0)["output"], FIRST + SECOND)

    def test_first_shows_before_second_is_written_at_a_console_with_the_status_below(self):
        terminal = self.launch(self.first_wait_second(), terminal=True, stdout=False, stderr=False)
        # The output's line, then the status line on the row below it, nothing after.
        status = re.compile(r"\n\nfirst\nCHRONEX : running 00:00:\d\d \. 7 bytes captured\n\Z")
        screen = terminal.wait_for_screen(status.search, DEFAULT_TIMEOUT / 2)
        self.assertIsNotNone(screen, terminal.screen_text())
        self.release_run()
        code, _, _ = self.finished()
        self.assertEqual(code, 0)
        screen = terminal.screen_text()
        self.assertNotIn("running", screen)
        self.assertIn("\n\nfirst\nsecond\n\nCHRONEX :    Start Time :  ", screen)

    def test_a_reader_that_does_not_read_holds_up_the_writing_not_the_command(self):
        size = 20 * MB
        tail = emit_line(f"pad:{self.tag.decode()}", f"pattern:{size}",
                         f"touch:{winpath(self.done)}")
        with self.popen(tail) as process:
            # Nothing read until the command has ended and 5 s more: were the writing the
            # command's time, its end would come after all of that.
            self.assertTrue(wait_for(self.done.exists), "the command did not end unread")
            time.sleep(5)  # the reader held back; the outcome does not depend on its length
            reading_on = datetime.datetime.now()
            out = process.stdout.read()
            err = process.stderr.read()
            self.assertEqual(process.wait(timeout=DEFAULT_TIMEOUT), 0)
        self.assertEqual(err, b"")
        parts = checked_report(self, out, 0)
        self.assertTrue(parts["output"] == emit_pattern(size), "not the whole output, in order")
        self.assertLess(moment(parts["end"], b":"), reading_on)
        # Beside the same command into a file: the same order of time, not 5 s more.
        into_file = self.launch(tail)
        code, file_out, _ = self.finished(into_file)
        elapsed = lambda report: moment(report["end"], b":") - moment(report["start"], b":")
        file_elapsed = elapsed(checked_report(self, file_out, 0))
        self.assertLess(elapsed(parts), file_elapsed + datetime.timedelta(seconds=3))

    def test_a_reader_gone_ends_the_writing_not_the_command(self):
        # The command writes for about 2 s, then makes its file; the reader goes after the
        # first line.
        actions = [f"pad:{self.tag.decode()}", "out:" + FIRST.hex()]
        actions += [action for _ in range(8) for action in ("sleep:250", "out:" + SECOND.hex())]
        tail = emit_line(*actions, f"touch:{winpath(self.done)}")
        with self.popen(tail) as process:
            head = b""
            while not head.endswith(FIRST):
                line = process.stdout.readline()
                self.assertTrue(line, f"ended before first: {head!r}")
                head += line
            process.stdout.close()
            err = process.stderr.read()
            code = process.wait(timeout=DEFAULT_TIMEOUT)
        self.assertEqual(code, 217, err)
        self.assertRegex(err, UNHANDLED_WRITE)
        self.assertTrue(self.done.exists(), "the command was ended before its end")
        self.assertTrue(re.match(rb"\A\r\nCHRONEX :  Command Line :  ", head), head)
        self.assertTrue(wait_for(lambda: not tagged_processes(self.tag)),
                        tagged_processes(self.tag))


def one_pass(capture: bytes, code_page: int) -> bytes:
    """Item 4 as one write after the command's end gives it at a console of this code page, the
    ANSI code page being 1252: each line (up to and including its LF) that is UTF-8 with a byte
    above 127 converted from UTF-8, every other line from 1252."""
    out = b""
    for line in re.findall(rb"[^\n]*\n|[^\n]+", capture):
        try:
            text = line.decode("utf-8") if max(line) > 127 else None
        except UnicodeDecodeError:
            text = None
        text = text if text is not None else line.decode("cp1252")
        out += text.encode("utf-8" if code_page == 65001 else f"cp{code_page}")
    return out


class ConvertedAsItComesTest(WineTestCase):
    """Standard output a file at a console whose code page is not the ANSI one: the output is
    converted as it comes, and a character or a line the command writes in two pieces, a pause
    between them, comes out as one write of all of it after the end gives it."""

    def output(self, code_page: int, *actions: str) -> bytes:
        result = run_on_console(chronex_line(emit_line(*actions)), console_code_page=code_page)
        self.assertEqual(result.code, 0, result)
        return checked_report(self, result.out, 0)["output"]

    def test_pieces_written_with_a_pause_between_them(self):
        cases = [
            # a UTF-8 character cut between two writes
            (b"caf\xc3", b"\xa9 ok\r\n"),
            # a line UTF-8 in one write and ANSI in the next: not UTF-8 as a whole
            (b"caf\xc3\xa9 ", b"caf\xe9\r\n"),
        ]
        for first, second in cases:
            for code_page in (850, 65001):
                with self.subTest(first=first, second=second, code_page=code_page):
                    shown = self.output(code_page, "out:" + first.hex(), "sleep:300",
                                        "out:" + second.hex())
                    self.assertBytes(shown, one_pass(first + second, code_page))

    def test_type_of_a_utf8_file_at_a_utf8_console(self):
        # The interpreter's type writes a file in blocks that cut characters wherever they fall.
        lines = [f"{i:05} caf\u00e9 \u2603 na\u00efve \u20ac {'-' * (i % 40)}\r\n"
                 for i in range(60000)]
        content = "".join(lines).encode()
        with tempfile.TemporaryDirectory(dir=SCRATCH) as folder:
            path = f"{folder}/notes.txt"
            with open(path, "wb") as f:
                f.write(content)
            result = run_on_console(chronex_line(b"type " + winpath(path).encode()),
                                    console_code_page=65001)
        self.assertEqual(result.code, 0, result.out[-300:])
        shown = checked_report(self, result.out, 0)["output"]
        self.assertTrue(shown == content, f"{len(shown)} bytes against {len(content)}")


if __name__ == "__main__":
    unittest.main()
