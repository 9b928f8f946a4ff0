"""chronex when things go wrong around the command: an interpreter that cannot be started (on
64-bit and on 32-bit Windows), output beyond what chronex can keep, and memory that runs out
while the command runs. Each still gives the whole
report, then says what happened on standard error and ends with its own exit code."""

import unittest

from harness import (BUILD, PREFIX, PREFIX32, SCRATCH, TaggedRunTestCase, WineTestCase,
                     emit_line, emit_pattern, interpreter_folder, make_scratch_prefix,
                     prefer_native_cmd, remove_scratch_prefix, run_chronex, system_folder,
                     tagged_processes, wait_for, winpath)
from test_report import report_pattern

NO_CMD_PREFIX = SCRATCH / "prefix-no-cmd"
NO_CMD_PREFIX32 = SCRATCH / "prefix-no-cmd32"
CHRONEXCUT = BUILD / "chronexcut.exe"  # chronex with a capture limit of 4096 bytes
# chronex with a memory budget of 64 KiB, whose memory is refused as its temporary file is made
CHRONEXNOMEM = BUILD / "chronexnomem.exe"


def setUpModule():
    # No cmd.exe in either system folder of a 64-bit prefix (the native one and the 32-bit one
    # chronex falls back to), nor in the one of a 32-bit prefix.
    for prefix, source in [(NO_CMD_PREFIX, PREFIX), (NO_CMD_PREFIX32, PREFIX32)]:
        make_scratch_prefix(prefix, source)
        # Wine would run its built-in interpreter in place of the missing file, unless told to
        # prefer the file.
        prefer_native_cmd(prefix)
        for folder in {interpreter_folder(prefix), system_folder(prefix)}:
            (folder / "cmd.exe").unlink()


def tearDownModule():
    remove_scratch_prefix(NO_CMD_PREFIX)
    remove_scratch_prefix(NO_CMD_PREFIX32)


class FailedStartTest(WineTestCase):
    def test_the_report_then_the_failure_and_exit_code_1(self):
        for prefix in (NO_CMD_PREFIX, NO_CMD_PREFIX32):
            with self.subTest(prefix=prefix.name):
                result = run_chronex(b"echo hello", prefix=prefix)
                self.assertEqual(result.code, 1, result)
                parts = report_pattern(b"CHRONEX", b":").match(result.out)
                self.assertIsNotNone(parts, result.out)
                self.assertEqual(parts["output"], b"")
                self.assertEqual((parts["status"], parts["code"]), (b"0", b"1"))
                self.assertRegex(result.err, rb"\ACHRONEX: the command could not be started: "
                                             rb"CreateProcessW failed with error 2: [^\r\n]+\r\n\Z")


class CutOutputTest(WineTestCase):
    def test_the_first_bytes_the_real_status_and_exit_code_2(self):
        result = run_chronex(emit_line("pattern:100000", "exit:3"), exe=CHRONEXCUT)
        self.assertEqual(result.code, 2, result.err)
        parts = report_pattern(b"CHRONEXCUT", b":").match(result.out)
        self.assertIsNotNone(parts, result.out[-300:])
        self.assertEqual(parts["output"], emit_pattern(4096))
        self.assertEqual((parts["status"], parts["code"]), (b"3", b"2"))
        self.assertBytes(result.err, b"CHRONEXCUT: the command's output was cut after 4096 bytes:"
                                     b" there was no room to keep more\r\n")

    def test_output_within_the_limit_is_no_cut(self):
        result = run_chronex(emit_line("pattern:4096"), exe=CHRONEXCUT)
        self.assertEqual(result.code, 0, result.err)
        self.assertEqual(result.err, b"")


class MemoryRefusedTest(TaggedRunTestCase):
    def test_the_tree_ends_the_output_so_far_is_reported_and_exit_code_2(self):
        # The command writes past the budget, so that the temporary file is made (and memory
        # refused), then would wait for the test's release; so would the process it leaves
        # running.
        tag, release = self.tag.decode(), "waitfor:" + winpath(self.release)
        process = self.launch(emit_line(f"spawn:pad:{tag},{release}", "pattern:200000",
                                        f"pad:{tag}", release), exe=CHRONEXNOMEM)
        code, out, err = self.finished(process)
        self.assertEqual(code, 2, err)
        parts = report_pattern(b"CHRONEXNOMEM", b":").match(out)
        self.assertIsNotNone(parts, out[-300:])
        self.assertTrue(parts["output"] == emit_pattern(65536), len(parts["output"]))
        # STATUS_NO_MEMORY, the status the tree was ended with
        self.assertEqual((parts["status"], parts["code"]), (b"-1073741801", b"2"))
        self.assertBytes(err, b"CHRONEXNOMEM: the run was ended after 65536 bytes of output: there"
                              b" was no memory left to go on; the command and the processes it"
                              b" started were ended\r\n", "stderr")
        self.assertEqual(wait_for(lambda: not tagged_processes(self.tag), timeout=5), True)


if __name__ == "__main__":
    unittest.main()
