"""Which interpreter runs the command: on 64-bit Windows, where chronex (a 32-bit program) runs
under WoW64, the native 64-bit one, so that the command runs as the user would type it at a CMD
prompt; on 32-bit Windows the system's own. Whole reports, in both kinds of prefix."""

import unittest

from harness import PREFIX, PREFIX32, WineTestCase, init_prefix, interpreter_folder, run_chronex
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


if __name__ == "__main__":
    unittest.main()
