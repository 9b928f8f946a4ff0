"""A run that does not end by itself: Ctrl+C at chronex's console, chronex killed from outside;
and the processes a command leaves running after a normal end.

The command is emit.exe: it writes "before", makes a file that says it has started, and waits for
a file that the test makes only after its checks. Its command line carries the test's tag, which
Wine shows in /proc/PID/cmdline for the interpreter and the command alike: a run that leaves none
of them behind has ended the command.
"""

import unittest

from harness import (INTERRUPTED, INTERRUPTED_CODE, TaggedRunTestCase, emit_line,
                     tagged_processes, wait_for, winpath)
from test_report import checked_report


class InterruptTest(TaggedRunTestCase):
    def waiting_command(self) -> bytes:
        return emit_line("out:" + b"before".hex(), "pad:" + self.tag.decode(),
                         "touch:" + winpath(self.started), "waitfor:" + winpath(self.release))

    def assertNothingLeft(self):
        self.assertEqual(wait_for(lambda: not tagged_processes(self.tag)), True,
                         f"processes of the run left: {tagged_processes(self.tag)}")

    def test_ctrl_c_ends_the_command_and_keeps_the_report(self):
        self.launch(self.waiting_command(), "-ctrlc", "1", terminal=True)
        self.assertTrue(wait_for(self.started.exists), "the command did not start")
        self.ctrl_c()
        code, out, err = self.finished()
        self.assertEqual(code, INTERRUPTED_CODE)
        parts = checked_report(self, out, INTERRUPTED)
        self.assertEqual((parts["output"], parts["status"]),
                         (b"before", str(INTERRUPTED).encode()))
        self.assertBytes(err, b"CHRONEX: the run was interrupted by Ctrl+C: the command and the "
                              b"processes it started were ended\r\n", "standard error")
        self.assertNothingLeft()

    def test_chronex_killed_takes_the_command_with_it(self):
        process = self.launch(self.waiting_command(), "-killwhen", winpath(self.started))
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
        marker = self.folder / "marker"
        tail = emit_line("spawn:waitfor:" + winpath(self.release) + ",pad:" + self.tag.decode()
                         + ",touch:" + winpath(marker), "out:" + b"early".hex())
        code, out, err = self.finished(self.launch(tail))
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(checked_report(self, out, 0)["output"], b"early")
        self.assertTrue(tagged_processes(self.tag), "the process left running was ended")
        self.release_run()
        self.assertTrue(wait_for(marker.exists), "the process left running did not finish")


if __name__ == "__main__":
    unittest.main()
