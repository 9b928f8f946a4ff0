"""Which interpreter runs the command: on 64-bit Windows, where chronex (a 32-bit program) runs
under WoW64, the native 64-bit one, so that the command runs as the user would type it at a CMD
prompt; on 32-bit Windows the system's own. Whole reports, in both kinds of prefix."""

import shutil
import unittest
from pathlib import Path

from harness import (BUILD, PREFIX, PREFIX32, WineTestCase, init_prefix, interpreter_folder,
                     run_chronex)
from test_report import checked_report

# Only in the 64-bit system folder of the 64-bit prefix, where the 32-bit interpreter never looks.
NATIVE_ONLY_BATCH = "chronex-native-only"


class InterpreterTest(WineTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        init_prefix(PREFIX32)

    def assertReport(self, tail: bytes, output: bytes, prefix):
        result = run_chronex(tail, prefix=prefix)
        self.assertEqual(result.code, 0, result)
        self.assertBytes(result.err, b"", "standard error")
        parts = checked_report(self, result.out, 0)
        self.assertBytes(parts["line"], tail, "item 2")
        self.assertBytes(parts["output"], output)
        self.assertEqual(parts["status"], b"0")

    def test_what_the_command_sees_of_the_system(self):
        cases = [
            # command, prefix, what it writes
            (b"echo %PROCESSOR_ARCHITECTURE%", PREFIX, b"AMD64\r\n"),
            (b"echo %PROCESSOR_ARCHITECTURE%", PREFIX32, b"x86\r\n"),
            # The 32-bit interpreter would see C:\Program Files (x86).
            (b"echo %ProgramFiles%", PREFIX, b"C:\\Program Files\r\n"),
            (b"echo %ProgramFiles%", PREFIX32, b"C:\\Program Files\r\n"),
        ]
        for tail, prefix, output in cases:
            with self.subTest(tail=tail, prefix=prefix.name):
                self.assertReport(tail, output, prefix)

    def test_a_program_only_in_the_native_system_folder_runs_by_its_name(self):
        batch = interpreter_folder(PREFIX) / (NATIVE_ONLY_BATCH + ".bat")
        batch.write_bytes(b"@echo from the native system folder\r\n")
        try:
            self.assertReport(NATIVE_ONLY_BATCH.encode(), b"from the native system folder\r\n",
                              PREFIX)
        finally:
            batch.unlink()

    def test_a_quoted_program_under_program_files_runs_whole(self):
        # %ProgramFiles% as the interpreter that runs the line expands it: on 64-bit Windows the
        # native folder, not the x86 one chronex itself has; on 32-bit Windows the only one. Found
        # there, the program keeps its quotes and runs whole rather than cut at its &.
        tail = b'"%ProgramFiles%\\chronex platform R&D\\tool"'
        for prefix in (PREFIX, PREFIX32):
            with self.subTest(prefix=prefix.name):
                folder = Path(prefix) / "drive_c" / "Program Files" / "chronex platform R&D"
                folder.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(BUILD / "argdump.exe", folder / "tool.exe")
                try:
                    result = run_chronex(tail, prefix=prefix)
                finally:
                    shutil.rmtree(folder)
                self.assertEqual(result.code, 0, result)
                parts = checked_report(self, result.out, 0)
                self.assertBytes(parts["line"], tail, "item 2")
                self.assertTrue(parts["output"].startswith(b"count=0\r\n"), parts["output"])


if __name__ == "__main__":
    unittest.main()
