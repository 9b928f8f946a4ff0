"""Output past the memory budget: chronexspill.exe is chronex with a budget of 64 KiB, so that a
small output takes the road of a large one, through the temporary file in %TEMP%. The output
comes whole and in order; the file is there while the command runs, no other process can open it,
and it is gone after every kind of end; a file that cannot be read back cuts the report where the
read failed and says so; a temporary folder that does not exist keeps everything in memory; a full
disk cuts the output and says so. The runs take place in a copy of the tests' prefix: its
temporary folder is this module's alone, whatever chronex of another module runs meanwhile.

Each command writes, says it has (a file), and waits for a file the test makes once it has looked
at the temporary file: no check depends on how long anything takes."""

import os
import subprocess
import unittest

from harness import (BUILD, EMIT, INTERRUPTED, INTERRUPTED_CODE, PREFIX, SCRATCH,
                     TaggedRunTestCase, chronex_line_with_temp, emit_line, emit_pattern,
                     make_scratch_prefix, remove_scratch_prefix, run_raw, run_wine,
                     tagged_processes, wait_for, winpath)
from test_report import checked_report, report_pattern

CHRONEXSPILL = BUILD / "chronexspill.exe"
SPILL_PREFIX = SCRATCH / "prefix-spill"
BUDGET = 65536  # chronexspill's memory budget
PIECE = 65536  # the report reads the captured output back in pieces of this size


def setUpModule():
    make_scratch_prefix(SPILL_PREFIX, PREFIX)


def tearDownModule():
    remove_scratch_prefix(SPILL_PREFIX)


def spill_files() -> set:
    """The temporary files of chronex in the prefix's %TEMP% (C:\\users\\<user>\\Temp, from its
    registry)."""
    return set((SPILL_PREFIX / "drive_c" / "users").glob("*/Temp/chronex-*.tmp"))


def size_of(path) -> int:
    try:
        return path.stat().st_size
    except OSError:  # gone meanwhile
        return -1


def windows_path(spill_file) -> str:
    """The file's path as chronex names it: in the prefix's C:\\users\\<user>\\Temp."""
    return f"C:\\users\\{spill_file.parent.parent.name}\\Temp\\{spill_file.name}"


def with_temp(folder: str, tail: bytes) -> bytes:
    return chronex_line_with_temp(folder, tail, CHRONEXSPILL)


class SpillTest(TaggedRunTestCase):
    def setUp(self):
        super().setUp()
        # A file that an earlier test left is that test's fault: each test counts only its own.
        self.earlier = spill_files()

    def new_spill_files(self) -> list:
        return sorted(spill_files() - self.earlier)

    def launch(self, tail: bytes, *launcher_args: str, terminal=False):
        return super().launch(tail, *launcher_args, exe=CHRONEXSPILL, prefix=SPILL_PREFIX,
                              terminal=terminal)

    def writer(self, size: int, text=None) -> bytes:
        """A command that writes size bytes of the pattern (or of the text over and over), says
        it has, then waits for the test's release."""
        output = f"repeat:{size}:{text.hex()}" if text else f"pattern:{size}"
        return emit_line(output, "pad:" + self.tag.decode(), "touch:" + winpath(self.started),
                         "waitfor:" + winpath(self.release))

    def spilled(self, size: int):
        """The run's temporary file, once it holds all that did not fit in memory (chronex may
        still be reading the pipe when the command says it has written everything)."""
        self.assertTrue(wait_for(self.started.exists), "the command did not start")
        whole = wait_for(lambda: [f for f in self.new_spill_files() if size_of(f) == size - BUDGET])
        found = [(f.name, size_of(f)) for f in self.new_spill_files()]
        self.assertEqual(len(found), 1, found)
        self.assertTrue(whole, f"not {size - BUDGET} bytes: {found}")
        return whole[0]

    def assertNothingLeft(self):
        self.assertEqual(wait_for(lambda: not self.new_spill_files()), True,
                         self.new_spill_files())
        self.assertEqual(wait_for(lambda: not tagged_processes(self.tag)), True,
                         tagged_processes(self.tag))

    def test_output_past_the_budget_comes_whole_through_a_file_that_goes(self):
        size = 3 * 1000 * 1000 + 17
        process = self.launch(self.writer(size))
        self.spilled(size)
        self.release_run()
        code, out, err = self.finished(process)
        self.assertEqual((code, err), (0, b""))
        parts = checked_report(self, out, 0, b"CHRONEXSPILL")
        self.assertTrue(parts["output"] == emit_pattern(size))
        self.assertEqual(self.new_spill_files(), [])

    def test_no_other_process_can_open_the_file(self):
        # Another program of the same user asks for it with every sharing flag: only a file
        # shared with no one refuses that (error 32, a sharing violation).
        size = 1000 * 1000
        process = self.launch(self.writer(size))
        spill_file = self.spilled(size)
        opened = run_wine(EMIT, ["open:" + windows_path(spill_file)], prefix=SPILL_PREFIX)
        self.assertEqual((opened.code, opened.out), (0, b"error 32\r\n"))
        self.release_run()
        code, out, _ = self.finished(process)
        self.assertEqual(code, 0)
        self.assertTrue(checked_report(self, out, 0, b"CHRONEXSPILL")["output"]
                        == emit_pattern(size))

    def test_killed_during_a_large_output_leaves_no_file(self):
        size = 1000 * 1000
        kill = self.folder / "kill"
        process = self.launch(self.writer(size), "-killwhen", winpath(kill))
        self.spilled(size)
        kill.touch()
        code, _, _ = self.finished(process)
        self.assertEqual(code, 252)  # the launcher's TerminateProcess
        self.assertNothingLeft()

    def test_interrupted_during_a_large_output_reports_what_came_and_leaves_no_file(self):
        # At a console the report is converted: ASCII text comes out as it went in.
        size = 1000 * 1000
        text = b"a line of text, and the next\r\n"
        self.launch(self.writer(size, text), "-ctrlc", "1", terminal=True)
        self.spilled(size)
        self.ctrl_c()
        code, out, err = self.finished()
        self.assertEqual(code, INTERRUPTED_CODE, err)
        # The report holds the output captured until then, from memory and the file.
        parts = checked_report(self, out, INTERRUPTED, b"CHRONEXSPILL")
        self.assertTrue(parts["output"] == (text * size)[:size])
        self.assertNothingLeft()

    def test_a_file_that_cannot_be_read_back_cuts_the_report_where_the_read_failed(self):
        # The file is cut short behind chronex's back, 3392 bytes into the report's fourth piece
        # from the file: the report keeps the pieces read whole (the one in memory and three from
        # the file), and says where it stopped and why.
        size = BUDGET + 5 * PIECE + 1000
        process = self.launch(self.writer(size))
        spill_file = self.spilled(size)
        os.truncate(spill_file, 3 * PIECE + 3392)
        self.release_run()
        code, out, err = self.finished(process)
        self.assertEqual(code, 2, err)
        parts = checked_report(self, out, 2, b"CHRONEXSPILL")
        kept = BUDGET + 3 * PIECE
        self.assertEqual((len(parts["output"]), parts["status"]), (kept, b"0"))
        self.assertTrue(parts["output"] == emit_pattern(kept))
        self.assertBytes(err, b"CHRONEXSPILL: the command's output was cut after 262144 bytes: "
                              b"reading it back from the temporary file "
                              + windows_path(spill_file).encode()
                              + b" failed with error 38: End of file.\r\n",
                         "standard error")
        self.assertNothingLeft()

    def test_a_temporary_folder_that_does_not_exist_keeps_it_all_in_memory(self):
        size = 24 * 1024 * 1024
        result = run_raw(with_temp("C:\\no-such-folder", emit_line(f"pattern:{size}")),
                         prefix=SPILL_PREFIX, timeout=120)
        self.assertEqual((result.code, result.err), (0, b""))
        parts = report_pattern(b"CHRONEXSPILL", b":").match(result.out)
        self.assertIsNotNone(parts, result.out[-300:])
        self.assertEqual((parts["status"], parts["code"]), (b"0", b"0"))
        self.assertTrue(parts["output"] == emit_pattern(size))
        self.assertEqual(self.new_spill_files(), [])

    def test_a_full_disk_cuts_the_output_and_names_the_disk(self):
        # A folder name beyond ASCII: the path is shown in the output's code page (1252 here),
        # as the text it is, not as the bytes that hold it.
        tiny = self.folder / "tiny-\u00e9"
        tiny.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", str(tiny)],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if mounted.returncode != 0:
            self.skipTest("a full disk is a 512 KiB tmpfs mount, which only root may make: mount"
                          f" said {mounted.stderr.decode(errors='replace').strip()!r}")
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
