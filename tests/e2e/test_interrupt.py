"""A run that does not end by itself: Ctrl+C at chronex's console, chronex killed from outside;
and the processes a command leaves running after a normal end.

The command is emit.exe: it writes "before", makes a file that says it has started, sleeps 8 s and
then makes a marker file. Its command line carries a tag, which Wine shows in /proc/PID/cmdline
for the interpreter and the command alike: a run that leaves none of them behind can never make
the marker, so no test waits the 8 s out.
"""

import os
import unittest

from harness import TaggedRunTestCase, emit_line, tagged_processes, wait_for, winpath
from test_report import checked_report

INTERRUPTED = -1073741510  # 0xC000013A, as Windows ends a program at Ctrl+C


class InterruptTest(TaggedRunTestCase):
    def setUp(self):
        super().setUp()
        self.marker = self.folder / "marker"

    def sleeper(self) -> bytes:
        return emit_line("out:" + b"before".hex(), "pad:" + self.tag.decode(),
                         "touch:" + winpath(self.started), "sleep:8000",
                         "touch:" + winpath(self.marker))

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
        # Items 1 to 3, written before the command started, then at most what the command wrote
        # before it was ended (the output shows as it comes), and nothing after it.
        self.assertRegex(out, rb"\A\r\nCHRONEX :  Command Line :  [^\r\n]*\r\n"
                              rb"CHRONEX :    Start Line :  [^\r\n]+\r\n\r\n(?:before)?\Z")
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
