"""A run that does not end by itself: Ctrl+C at chronex's console, chronex killed from outside;
and the processes a command leaves running after a normal end.

The command is emit.exe: it writes "before", makes a file that says it has started, sleeps 8 s and
then makes a marker file. Its command line carries a tag, which Wine shows in /proc/PID/cmdline
for the interpreter and the command alike: a run that leaves none of them behind can never make
the marker, so no test waits the 8 s out.
"""

import fcntl
import os
import pty
import subprocess
import tempfile
import termios
import time
import unittest
import uuid
from pathlib import Path

from harness import (DEFAULT_TIMEOUT, LAUNCH, PREFIX, SCRATCH, WINE_RUN, WineTestCase,
                     chronex_line, emit_line, wine_env, winpath)
from test_report import checked_report

INTERRUPTED = -1073741510  # 0xC000013A, as Windows ends a program at Ctrl+C


def tagged_processes(tag: bytes):
    """The processes whose command line holds the tag (the test's own aside)."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            if tag in (entry / "cmdline").read_bytes():
                found.append(entry.name)
        except OSError:
            pass  # ended meanwhile
    return found


def wait_for(condition, timeout=DEFAULT_TIMEOUT / 2):
    """Polls until the condition holds or the time is up; the condition's last value."""
    deadline = time.monotonic() + timeout
    while not (value := condition()) and time.monotonic() < deadline:
        time.sleep(0.05)
    return value


class InterruptTest(WineTestCase):
    def setUp(self):
        SCRATCH.mkdir(parents=True, exist_ok=True)
        self.folder = Path(tempfile.mkdtemp(dir=SCRATCH))
        self.tag = f"run-{uuid.uuid4().hex}".encode()
        self.started = self.folder / "started"
        self.marker = self.folder / "marker"

    def tearDown(self):
        # Should a test fail with the command still running, it must not outlive the test.
        for pid in tagged_processes(self.tag):
            try:
                os.kill(int(pid), 9)
            except OSError:
                pass

    def launch(self, tail: bytes, *launcher_args: str, terminal=False) -> subprocess.Popen:
        """Starts chronex with tail from the launcher, its standard output and error into files
        (self.folder/out, err), the whole exit code into self.folder/code. With terminal, Wine
        runs in a pseudo-terminal whose controlling end is self.master."""
        cmdfile = self.folder / "line.cmdline"
        cmdfile.write_bytes(chronex_line(tail))
        args = [str(WINE_RUN), "--prefix", str(PREFIX), str(LAUNCH), "-cmdfile", winpath(cmdfile),
                "-stdout", winpath(self.folder / "out"), "-stderr", winpath(self.folder / "err"),
                "-codefile", winpath(self.folder / "code"), *launcher_args]
        if not terminal:
            return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, env=wine_env())
        self.master, slave = pty.openpty()
        self.addCleanup(os.close, self.master)
        try:
            # A session of its own with the terminal as its controlling one: the terminal's
            # Ctrl+C reaches Wine as SIGINT, and Wine makes it a console event.
            return subprocess.Popen(
                args, stdin=slave, stdout=slave, stderr=slave, env=wine_env(),
                start_new_session=True,
                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        finally:
            os.close(slave)

    def sleeper(self) -> bytes:
        return emit_line("out:" + b"before".hex(), "pad:" + self.tag.decode(),
                         "touch:" + winpath(self.started), "sleep:8000",
                         "touch:" + winpath(self.marker))

    def finished(self, process: subprocess.Popen):
        """chronex's exit code (all 32 bits), standard output and standard error."""
        process.wait(timeout=DEFAULT_TIMEOUT)
        read = lambda name: (self.folder / name).read_bytes()
        return int(read("code")), read("out"), read("err")

    def assertNothingLeft(self):
        self.assertEqual(wait_for(lambda: not tagged_processes(self.tag)), True,
                         f"processes of the run left: {tagged_processes(self.tag)}")
        self.assertFalse(self.marker.exists())

    def test_ctrl_c_ends_the_command_and_keeps_the_report(self):
        process = self.launch(self.sleeper(), "-ctrlc", "1", terminal=True)
        self.assertTrue(wait_for(self.started.exists), "the command did not start")
        os.write(self.master, b"\x03")
        code, out, err = self.finished(process)
        self.assertEqual(code, 0xC000013A)
        parts = checked_report(self, out, INTERRUPTED)
        self.assertEqual((parts["output"], parts["status"]),
                         (b"before", str(INTERRUPTED).encode()))
        self.assertBytes(err, b"CHRONEX: the run was interrupted by Ctrl+C: the command and the "
                              b"processes it started were ended\r\n", "standard error")
        self.assertNothingLeft()

    def test_chronex_killed_takes_the_command_with_it(self):
        process = self.launch(self.sleeper(), "-killwhen", winpath(self.started))
        code, out, _ = self.finished(process)
        self.assertEqual(code, 252)  # the launcher's TerminateProcess
        # Items 1 to 3, written before the command started, and nothing after them.
        self.assertRegex(out, rb"\A\r\nCHRONEX :  Command Line :  [^\r\n]*\r\n"
                              rb"CHRONEX :    Start Line :  [^\r\n]+\r\n\r\n\Z")
        self.assertNothingLeft()

    def test_a_process_left_running_finishes_its_work_after_a_normal_end(self):
        # The copy of emit the command starts waits until the test has seen chronex end, then
        # makes the marker: at chronex's end it must still be running.
        over = self.folder / "chronex-ended"
        self.addCleanup(over.touch)
        tail = emit_line("spawn:waitfor:" + winpath(over) + ",pad:" + self.tag.decode()
                         + ",touch:" + winpath(self.marker), "out:" + b"early".hex())
        code, out, err = self.finished(self.launch(tail))
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(checked_report(self, out, 0)["output"], b"early")
        self.assertTrue(tagged_processes(self.tag), "the process left running was ended")
        over.touch()
        self.assertTrue(wait_for(self.marker.exists), "the process left running did not finish")


if __name__ == "__main__":
    unittest.main()
