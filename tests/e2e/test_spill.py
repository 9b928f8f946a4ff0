"""Output past the memory budget: chronexspill.exe is chronex with a budget of 64 KiB, so that a
small output takes the road of a large one, through the temporary file in %TEMP%. The output
comes whole and in order, the file is there while the command runs and gone after every kind of
end; a temporary folder that does not exist keeps everything in memory; a full disk cuts the
output and says so. The runs take place in a copy of the tests' prefix: its temporary folder is
this module's alone, whatever chronex of another module runs meanwhile."""

import os
import shutil
import subprocess
import unittest

from harness import (BUILD, PREFIX, SCRATCH, TaggedRunTestCase, chronex_line_with_temp, emit_line,
                     emit_pattern, make_scratch_prefix, remove_scratch_prefix, run_raw,
                     tagged_processes, wait_for, winpath)
from test_interrupt import INTERRUPTED
from test_report import checked_report, report_pattern

CHRONEXSPILL = BUILD / "chronexspill.exe"
SPILL_PREFIX = SCRATCH / "prefix-spill"


def setUpModule():
    make_scratch_prefix(SPILL_PREFIX, PREFIX)


def tearDownModule():
    remove_scratch_prefix(SPILL_PREFIX)


def temp_folders():
    """The prefix's %TEMP%, from its registry: C:\\users\\<user>\\Temp."""
    return list((SPILL_PREFIX / "drive_c" / "users").glob("*/Temp"))


def spill_files():
    """The temporary files of chronex in the prefix's temporary folders."""
    return [f for folder in temp_folders() for f in folder.glob("chronex-*.tmp")]


def with_temp(folder: str, tail: bytes) -> bytes:
    return chronex_line_with_temp(folder, tail, CHRONEXSPILL)


class SpillTest(TaggedRunTestCase):
    def setUp(self):
        super().setUp()
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def launch(self, tail: bytes, *launcher_args: str, terminal=False) -> subprocess.Popen:
        return super().launch(tail, *launcher_args, exe=CHRONEXSPILL, prefix=SPILL_PREFIX,
                              terminal=terminal)

    def pattern_then_wait(self, size: int, sleep_ms: int, text=None) -> bytes:
        """A command that writes size bytes of the pattern (or of the text over and over), says
        it has, then sleeps."""
        output = f"repeat:{size}:{text.hex()}" if text else f"pattern:{size}"
        return emit_line(output, "pad:" + self.tag.decode(), "touch:" + winpath(self.started),
                         f"sleep:{sleep_ms}")

    def test_output_past_the_budget_comes_whole_through_a_file_that_goes(self):
        size = 3 * 1000 * 1000 + 17
        process = self.launch(self.pattern_then_wait(size, 1500))
        self.assertTrue(wait_for(self.started.exists), "the command did not start")
        # While the command runs, what did not fit in memory is in the file.
        files = wait_for(spill_files)
        self.assertEqual(len(files), 1, files)
        self.assertEqual(files[0].stat().st_size, size - 65536)
        code, out, err = self.finished(process)
        self.assertEqual((code, err), (0, b""))
        parts = checked_report(self, out, 0, b"CHRONEXSPILL")
        self.assertTrue(parts["output"] == emit_pattern(size))
        self.assertEqual(spill_files(), [])

    def test_killed_or_interrupted_during_a_large_output_leaves_no_file(self):
        size = 1000 * 1000
        for how in ("killed", "interrupted"):
            with self.subTest(how=how):
                self.setUp()
                if how == "killed":
                    process = self.launch(self.pattern_then_wait(size, 8000),
                                          "-killwhen", winpath(self.started))
                    code, out, _ = self.finished(process)
                    self.assertEqual(code, 252)  # the launcher's TerminateProcess
                else:
                    # At a console the report is converted: ASCII text comes out as it went in.
                    text = b"a line of text, and the next\r\n"
                    process = self.launch(self.pattern_then_wait(size, 8000, text), "-ctrlc",
                                          "1", terminal=True)
                    self.assertTrue(wait_for(self.started.exists), "the command did not start")
                    self.assertTrue(wait_for(spill_files), "no temporary file")
                    os.write(self.master, b"\x03")
                    code, out, err = self.finished(process)
                    self.assertEqual(code, 0xC000013A, err)
                    # The report holds the output captured until then, from memory and the file.
                    parts = checked_report(self, out, INTERRUPTED, b"CHRONEXSPILL")
                    self.assertTrue(parts["output"] == (text * size)[:size])
                self.assertEqual(wait_for(lambda: not spill_files()), True, spill_files())
                self.assertEqual(wait_for(lambda: not tagged_processes(self.tag)), True)

    def test_a_temporary_folder_that_does_not_exist_keeps_it_all_in_memory(self):
        size = 24 * 1024 * 1024
        result = run_raw(with_temp("C:\\no-such-folder", emit_line(f"pattern:{size}")),
                         prefix=SPILL_PREFIX, timeout=120)
        self.assertEqual((result.code, result.err), (0, b""))
        parts = report_pattern(b"CHRONEXSPILL", b":").match(result.out)
        self.assertIsNotNone(parts, result.out[-300:])
        self.assertEqual((parts["status"], parts["code"]), (b"0", b"0"))
        self.assertTrue(parts["output"] == emit_pattern(size))
        self.assertEqual(spill_files(), [])

    def test_a_full_disk_cuts_the_output_and_names_the_disk(self):
        # A folder name beyond ASCII: the path is shown in the output's code page (1252 here),
        # as the text it is, not as the bytes that hold it.
        tiny = self.folder / "tiny-\u00e9"
        tiny.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", str(tiny)],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if mounted.returncode != 0:
            self.skipTest("a size-limited folder needs a tmpfs mount, which is refused here")
        self.addCleanup(subprocess.run, ["umount", "-l", str(tiny)])
        size = 2 * 1000 * 1000
        result = run_raw(with_temp(winpath(tiny), emit_line(f"pattern:{size}", "exit:3")),
                         prefix=SPILL_PREFIX)
        self.assertEqual(result.code, 2, result.err)
        parts = report_pattern(b"CHRONEXSPILL", b":").match(result.out)
        self.assertIsNotNone(parts, result.out[-300:])
        self.assertEqual((parts["status"], parts["code"]), (b"3", b"2"))
        kept = len(parts["output"])
        self.assertTrue(65536 < kept <= 65536 + 512 * 1024, kept)
        self.assertTrue(parts["output"] == emit_pattern(size)[:kept])
        self.assertRegex(result.err, rb"\ACHRONEXSPILL: the command's output was cut after "
                                     + str(kept).encode() + rb" bytes: the disk of the temporary"
                                     rb" file Z:\\[^\r\n]*\\tiny-\xe9\\chronex-[0-9a-f]{16}\.tmp ran"
                                     rb" out of room: error 112: [^\r\n]+\r\n\Z")
        self.assertEqual(list(tiny.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
