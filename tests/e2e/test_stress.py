"""chronex under stress, end to end under Wine: output far beyond a pipe-load and beyond what
memory holds, byte for byte; many small writes; every byte value; command lines at and past the
system's limit of 32,767 characters; thousands of arguments; a process left behind that holds the
pipe; standard input at its end; standard output closed by its reader. Every case checks the
bytes and the exit code, and every run has a time-out, so that a hang fails instead of waiting.

Large output goes through files and is compared a block at a time: neither chronex's report nor
the expected bytes are ever held whole by the test."""

import os
import re
import selectors
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import (BUILD, DEFAULT_TIMEOUT, LAUNCH, PREFIX, SCRATCH, WINE_RUN,
                     WineTestCase, chronex_line, chronex_line_with_temp, emit_line, emit_pattern,
                     emit_pattern_blocks, interpreter_folder, interpreter_missed_program,
                     log_retry, make_scratch_prefix, prefer_native_cmd, remove_scratch_prefix,
                     run_chronex, run_raw, run_wine, wine_env, winpath, write_cmdfile)
from test_report import checked_report

HEAVY_TIMEOUT = 300  # for runs that move hundreds of megabytes
MB = 1024 * 1024

# The most characters a command line may have: 32,767 with the NUL that ends it.
LINE_LIMIT = 32766

UNHANDLED_WRITE = re.compile(
    rb"\AAn unhandled exception occurred at \$[0-9A-F]{8}:\r\n"
    rb"I/O error 101: Disk Full\r\n"
    rb"  \$[0-9A-F]{8}  writing to standard output failed \(system error \d+\)\r\n\r\n\Z")


def hexed(data: bytes) -> str:
    return data.hex().upper()


def report_opening_end(head: bytes) -> int:
    """Where item 4 (the command's output) starts: after the empty line that ends item 3."""
    return head.index(b"\r\n\r\n", 2) + 4


class StressTestCase(WineTestCase):
    def report_around_pattern(self, report, size: int, code: int):
        """Checks a report, in an open file, whose output is size bytes of emit's pattern: the
        output a block at a time, then the report around it as a whole report with an empty
        output. Returns the report's parts."""
        report.seek(0)
        head = report.read(64 * 1024)
        start = report_opening_end(head)
        report.seek(start)
        at = 0
        for block in emit_pattern_blocks(size):
            got = report.read(len(block))
            if got != block:
                self.fail(f"the output differs in the {len(block)} bytes from byte {at}"
                          f" ({len(got)} read)")
            at += len(block)
        rest = report.read(64 * 1024)
        parts = checked_report(self, head[:start] + rest, code)
        self.assertEqual(parts["output"], b"", "bytes after the output's end")
        return parts

    def popen_chronex(self, tail: bytes, **kwargs) -> subprocess.Popen:
        """chronex started with tail on its command line, its standard streams the keywords'. The
        launcher ends chronex after the time-out, so that reads of its output cannot wait for
        ever."""
        cmdfile = write_cmdfile(chronex_line(tail))
        self.addCleanup(cmdfile.unlink, missing_ok=True)
        return subprocess.Popen([str(WINE_RUN), "--prefix", str(PREFIX), str(LAUNCH),
                                 "-cmdfile", winpath(cmdfile),
                                 "-timeout", str(DEFAULT_TIMEOUT * 1000)], env=wine_env(), **kwargs)


class LargeOutputTest(StressTestCase):
    def test_200_megabytes_through_the_whole_report(self):
        # chronex as a whole: the runner's own test (test_runner) takes 50 MB and its counts
        # from the runner alone; here they go on through the output channel into the report.
        size = 200 * MB
        with tempfile.TemporaryFile(dir=SCRATCH) as report:
            result = run_chronex(emit_line(f"pattern:{size}", "exit:4"), stdout=report,
                                 timeout=HEAVY_TIMEOUT)
            self.assertEqual((result.code, result.err), (0, b""))
            parts = self.report_around_pattern(report, size, 0)
        self.assertEqual(parts["status"], b"4")

    def test_more_than_memory_holds_comes_whole_through_the_temporary_file(self):
        # 600 MB: one block of memory for it all would need 1 GB beside the 512 MB it held, more
        # than a 32-bit process has room for. Past 64 MiB the output goes to a temporary file.
        size = 600 * MB
        with tempfile.TemporaryFile(dir=SCRATCH) as report:
            result = run_chronex(emit_line(f"pattern:{size}", "exit:3"), stdout=report,
                                 timeout=HEAVY_TIMEOUT)
            self.assertEqual((result.code, result.err), (0, b""))
            parts = self.report_around_pattern(report, size, 0)
        self.assertEqual(parts["status"], b"3")

    def test_without_a_temporary_file_more_than_memory_holds_is_cut_not_a_crash(self):
        # The temporary folder does not exist: everything stays in memory, which runs out. The
        # output is cut where it did, and the report holds those bytes; nothing else may need as
        # much again.
        size = 600 * MB
        line = chronex_line_with_temp("C:\\no-such-folder", emit_line(f"pattern:{size}", "exit:3"))
        with tempfile.TemporaryFile(dir=SCRATCH) as report:
            result = run_raw(line, stdout=report, timeout=HEAVY_TIMEOUT)
            self.assertEqual(result.code, 2, result.err)
            cut = re.fullmatch(rb"CHRONEX: the command's output was cut after (\d+) bytes: there"
                               rb" was no room to keep more\r\n", result.err)
            self.assertIsNotNone(cut, result.err)
            kept = int(cut[1])
            self.assertTrue(256 * MB <= kept < size, kept)
            parts = self.report_around_pattern(report, kept, 2)
        self.assertEqual(parts["status"], b"3")

    def test_100000_short_lines(self):
        # One write a line: as many small pieces as a pipe is ever given.
        result = run_chronex(emit_line("lines:100000"), timeout=HEAVY_TIMEOUT)
        self.assertEqual((result.code, result.err), (0, b""))
        expected = b"".join(b"%d\r\n" % i for i in range(1, 100001))
        self.assertTrue(checked_report(self, result.out, 0)["output"] == expected,
                        "the lines differ")

    def test_binary_output(self):
        # The runner gives back every byte value (test_runner); here the report writes them
        # unchanged, with no console in the way.
        everything = bytes(range(256))
        cases = [
            # every byte value, in order (Wine's interpreter runs a program only by a line of at
            # most 1023 characters, so the bytes come in short pieces)
            (["out:" + hexed(everything[:128]), "out:" + hexed(everything[128:])], everything),
            # NULs alone, on standard error
            (["err:" + hexed(bytes(400))], bytes(400)),
            # bytes a text conversion would change: lone CR and LF, CR CR LF, Ctrl-Z, NUL, 0xFF
            (["out:" + hexed(b"a\rb\nc\r\r\nd\x1ae\x00f\xff")], b"a\rb\nc\r\r\nd\x1ae\x00f\xff"),
            # both streams, in turn, each its own bytes
            (["out:00FF", "sleep:20", "err:FF00", "sleep:20", "out:0D"], b"\x00\xff\xff\x00\r"),
            # a lone CR last: item 4's line end follows it
            (["out:" + hexed(b"x\r")], b"x\r"),
        ]
        for actions, output in cases:
            with self.subTest(actions=actions[0][:40]):
                result = run_chronex(emit_line(*actions))
                self.assertEqual((result.code, result.err), (0, b""))
                self.assertBytes(checked_report(self, result.out, 0)["output"], output)


class CommandLineLengthTest(StressTestCase):
    """chronex's own command line at the system's limit and past it, and the interpreter's line
    of the longest command."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A prefix whose cmd.exe is the stand-in that writes back the line it was given.
        cls.spy_prefix = make_scratch_prefix(SCRATCH / "prefix-stress-spy")
        shutil.copyfile(BUILD / "cmdspy.exe", interpreter_folder(cls.spy_prefix) / "cmd.exe")
        prefer_native_cmd(cls.spy_prefix)
        # A prefix with no crash debugger: the interpreter that crashes below then simply ends.
        # Wine's debugger, started for each crash, now and then hangs (a run waited out its 60 s).
        cls.no_debugger_prefix = make_scratch_prefix(SCRATCH / "prefix-stress-no-debugger")
        done = run_wine("reg", ["add", "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion"
                                "\\AeDebug", "/v", "Debugger", "/d", "", "/f"],
                        prefix=cls.no_debugger_prefix)
        if done.code != 0:
            raise RuntimeError(f"reg add failed: {done.err!r}")

    @classmethod
    def tearDownClass(cls):
        remove_scratch_prefix(cls.spy_prefix)
        remove_scratch_prefix(cls.no_debugger_prefix)

    def test_chronex_started_at_and_past_the_limit(self):
        opening = chronex_line(b"")
        cases = [
            # tail, total length of chronex's line, launcher: what reaches chronex
            # The longest line Windows starts a program with: whole. Wine's interpreter refuses
            # to run a program by a line this long (a message, status 0).
            (emit_line("cmdline", "pad:"), LINE_LIMIT, [], LINE_LIMIT),
            # The same through the interpreter's own echo: Wine's interpreter crashes on it
            # (0xC0000005); chronex reports that like any other end.
            (b"echo ", LINE_LIMIT, [], LINE_LIMIT),
            # One past: Windows would not start chronex; Wine does (by CreateProcessW), cutting
            # the line to the limit, and chronex reports and runs the line it was given.
            (emit_line("cmdline", "pad:"), LINE_LIMIT + 1, ["-wide", "1"], LINE_LIMIT),
            (emit_line("cmdline", "pad:"), 40000, ["-wide", "1"], LINE_LIMIT),
        ]
        for tail, total, launcher_args, arrives in cases:
            with self.subTest(tail=tail[-12:], total=total):
                line = opening + tail + b"x" * (total - len(opening) - len(tail))
                result = run_raw(line, launcher_args=launcher_args,
                                 prefix=self.no_debugger_prefix)
                self.assertEqual(result.code, 0, result.err[-300:])
                parts = checked_report(self, result.out, 0)
                self.assertBytes(parts["line"], line[len(opening):arrives], "item 2")

    def test_the_interpreters_line_of_the_longest_command(self):
        # The interpreter gets the command as typed, after "CMD.EXE /C " and, for a command that
        # begins with a quote, between a pair of quotes: never longer than chronex's own line,
        # which holds chronex's path in its place. The longest command reaches it whole.
        opening = chronex_line(b"")
        tail = b'"echo" a;b '
        tail += b"x" * (LINE_LIMIT - len(opening) - len(tail))
        self.assertEqual(len(opening + tail), LINE_LIMIT)
        result = run_chronex(tail, prefix=self.spy_prefix)
        parts = checked_report(self, result.out, 0)
        self.assertEqual(result.err, b"")
        self.assertBytes(parts["line"], tail, "item 2")
        self.assertBytes(parts["output"], b'spy:CMD.EXE /C "' + tail + b'"\r\n')

    def test_2000_arguments(self):
        # The command reaches the interpreter as typed, whatever separates its arguments and
        # however they are quoted; the interpreter's echo prints it after its first blank.
        kinds = [b"a", b'"b c"', b"d;e", b'""', b'f"g h"i', b"\\", b"1", b"2", b"3", b"4"]
        separators = [b" ", b"  ", b"\t"]
        typed = b"echo"
        for i in range(2000):
            typed += separators[i % len(separators)] + kinds[i % len(kinds)]
        self.assertLess(len(typed), 8191, "Wine's interpreter echoes lines of up to 8191 only")
        result = run_chronex(typed)
        self.assertEqual((result.code, result.err), (0, b""))
        parts = checked_report(self, result.out, 0)
        self.assertBytes(parts["line"], typed, "item 2")
        self.assertBytes(parts["output"], typed[len(b"echo "):] + b"\r\n")


def read_to_end(stream, deadline: float) -> bytes:
    """Everything up to the stream's end, or None when it has not ended by the deadline (a
    process still holds its other end)."""
    data = bytearray()
    with selectors.DefaultSelector() as selector:
        selector.register(stream, selectors.EVENT_READ)
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not selector.select(left):
                return None
            chunk = os.read(stream.fileno(), 65536)
            if not chunk:
                return bytes(data)
            data += chunk


class ProcessLeftBehindTest(StressTestCase):
    def test_a_process_left_behind_holds_neither_chronex_nor_its_output(self):
        # The command starts a copy of emit that copies chronex's standard input, which the test
        # keeps open until it has seen chronex's output end: so the copy lives, holding the
        # pipe, until then. chronex ends with the interpreter, and its standard output ends with
        # chronex, not with the process left behind. (Standard error goes to a file: Wine gives
        # every process it starts the Unix standard error of the process that started it,
        # whatever the Windows handles say, so under Wine a process left behind holds that.)
        tail = emit_line("spawn:cat", "out:" + hexed(b"early"), "exit:7")
        with tempfile.TemporaryFile(dir=SCRATCH) as errors, \
                self.popen_chronex(tail, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=errors) as process:
            try:
                code = process.wait(timeout=DEFAULT_TIMEOUT)
                out = read_to_end(process.stdout, time.monotonic() + DEFAULT_TIMEOUT / 2)
            finally:
                process.stdin.close()  # lets the copy end
            errors.seek(0)
            err = errors.read()
        self.assertIsNotNone(out, "standard output still open after chronex ended")
        self.assertEqual((code, err), (0, b""))
        parts = checked_report(self, out, 0)
        self.assertEqual((parts["output"], parts["status"]), (b"early", b"7"))

    def test_a_process_left_behind_that_writes_without_pause(self):
        # The copy writes 1 GB as fast as it can, and fails once chronex has closed the pipe.
        # What chronex got is its first bytes, with the command's own bytes among them.
        tail = emit_line(f"spawn:pattern:{1024 * MB}", "out:" + hexed(b"<early>"), "exit:7")
        with tempfile.TemporaryFile(dir=SCRATCH) as report:
            result = run_chronex(tail, stdout=report, stdin=subprocess.DEVNULL)
            report.seek(0)
            out = report.read()
        self.assertEqual((result.code, result.err), (0, b""))
        parts = checked_report(self, out, 0)
        self.assertEqual(parts["status"], b"7")
        self.assertIn(b"<early>", parts["output"])
        rest = parts["output"].replace(b"<early>", b"", 1)
        self.assertTrue(rest == emit_pattern(len(rest)), "not the first bytes of the pattern")


class InputAtItsEndTest(StressTestCase):
    def test_standard_input_at_its_end(self):
        def closed_pipe(f):
            return b""

        def empty_file(f):
            return f

        def file_read_to_its_end(f):
            f.write(b"read before\r\n")  # the position stays at the end
            f.flush()
            return f

        def null_device(f):
            return subprocess.DEVNULL

        inputs = [closed_pipe, empty_file, file_read_to_its_end, null_device]
        # a program that reads to the end; the system's own paging reader
        commands = [emit_line("cat", "cat", "out:" + hexed(b"done")), b"more"]
        outputs = [b"done", b""]
        for command, output in zip(commands, outputs):
            for make_input in inputs:
                with self.subTest(command=command[-12:], input=make_input.__name__), \
                        tempfile.TemporaryFile(dir=SCRATCH) as f:
                    result = run_chronex(command, stdin=make_input(f))
                    self.assertEqual((result.code, result.err), (0, b""))
                    self.assertBytes(checked_report(self, result.out, 0)["output"], output)

    def test_no_standard_input_at_all(self):
        # Started with its standard input closed: the command gets none either.
        cmdfile = write_cmdfile(chronex_line(emit_line("cat", "out:" + hexed(b"done"))))
        self.addCleanup(cmdfile.unlink, missing_ok=True)
        done = subprocess.run([str(WINE_RUN), "--prefix", str(PREFIX), str(LAUNCH), "-cmdfile",
                               winpath(cmdfile)], preexec_fn=lambda: os.close(0),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=wine_env(),
                              timeout=DEFAULT_TIMEOUT)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertBytes(checked_report(self, done.stdout, 0)["output"], b"done")


class OutputClosedTest(StressTestCase):
    """chronex itself when its standard output goes away during the run or before it; the
    channel's own failed writes (a full disk, standard error) are test_core's."""

    def test_standard_output_closed_by_its_reader(self):
        size = MB
        cases = [
            # bytes of the output read before the close (None: only items 1 to 3, while the
            # command still runs), standard error closed as well
            (None, False),
            (300000, False),  # halfway through the output
            (None, True),  # the report of the failure has nowhere to go: the exit code says it
        ]
        for output_read, close_stderr in cases:
            with self.subTest(output_read=output_read, close_stderr=close_stderr):
                for attempt in (1, 2):
                    code, head, got, err = self.close_output_during_run(size, output_read,
                                                                        close_stderr)
                    if attempt == 2 or not interpreter_missed_program(got):
                        break
                    log_retry(f"the run closed after {output_read} bytes", "in the interpreter")
                self.assertEqual(code, 217, f"stderr {err!r}, {len(got)} bytes read, ending "
                                            f"{got[-400:]!r}")
                self.assertRegex(head, rb"\A\r\nCHRONEX :  Command Line :  [^\r]*\r\n"
                                       rb"CHRONEX :    Start Line :  [^\r]+\r\n\r\n\Z")
                self.assertTrue(got == emit_pattern(len(got)), "not the output's first bytes")
                if not close_stderr:
                    self.assertRegex(err, UNHANDLED_WRITE)

    def close_output_during_run(self, size, output_read, close_stderr):
        """Runs a command that writes size bytes of the pattern, then closes chronex's standard
        output (and error) after output_read bytes of item 4. The command writes only once the
        test lets it: after the close, or before the test reads some of the output. The exit code,
        items 1 to 3, the bytes of item 4 read, and standard error."""
        go = Path(tempfile.mkdtemp(dir=SCRATCH)) / "go"
        self.addCleanup(go.touch)
        tail = emit_line("waitfor:" + winpath(go), f"pattern:{size}", "exit:3")
        with self.popen_chronex(tail, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE) as process:
            head = b"".join(process.stdout.readline() for _ in range(4))
            if output_read:
                go.touch()
            got = process.stdout.read(output_read) if output_read else b""
            process.stdout.close()
            if close_stderr:
                process.stderr.close()
            go.touch()
            code = process.wait(timeout=DEFAULT_TIMEOUT)
            err = b"" if close_stderr else process.stderr.read()
        return code, head, got, err

    def test_standard_output_without_a_reader_from_the_start(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = run_chronex(b"echo never shown", stdout=write_end)
        finally:
            os.close(write_end)
        self.assertEqual(result.code, 217)
        self.assertRegex(result.err, UNHANDLED_WRITE)


if __name__ == "__main__":
    unittest.main()
