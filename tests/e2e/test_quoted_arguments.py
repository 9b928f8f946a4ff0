"""What the user quoted stays quoted, end to end under Wine, since the command line reaches
CMD.EXE as typed: a quoted file name that holds a comma or an equals sign names one file, a quoted
> redirects nothing, a quoted & or | starts no second command; an unquoted & still does, and so
does one in a line that is quoted whole. Each run is a whole report, byte for byte, in a scratch
folder that holds the files the interpreter would touch if it acted on those characters."""

import os
import shutil
import unittest

from harness import SCRATCH, WineTestCase, run_chronex
from test_report import checked_report


class QuotedArgumentsTest(WineTestCase):
    def test_quoted_characters_reach_the_interpreter_quoted(self):
        cases = [
            # (after chronex's name, files before, command line shown, output, files after)
            (b'del "report,final.txt"', ["report", "final.txt", "report,final.txt"],
             b'del "report,final.txt"', b"", ["final.txt", "report"]),
            (b'del "a=b.txt"', ["a", "b.txt", "a=b.txt"],
             b'del "a=b.txt"', b"", ["a", "b.txt"]),
            (b'echo "x>b.txt"', ["x"], b'echo "x>b.txt"', b'"x>b.txt"\r\n', ["x"]),
            (b'echo "a&ver"', [], b'echo "a&ver"', b'"a&ver"\r\n', []),
            (b'echo "a|b"', [], b'echo "a|b"', b'"a|b"\r\n', []),
            # Not quoted: the interpreter's to act on, as typed.
            (b"echo a&echo b>c.txt", [], b"echo a&echo b>c.txt", b"a\r\n", ["c.txt"]),
            # A line that is one quoted argument: CMD.EXE /C takes the pair off and runs what is
            # inside, as cmd /c "..." typed at a prompt does.
            (b'cmd /c "echo.a&echo.b"', [], b'"echo.a&echo.b"', b"a\r\nb\r\n", []),
        ]
        for number, (tail, before, shown, output, after) in enumerate(cases):
            with self.subTest(tail=tail):
                folder = SCRATCH / "quoted" / str(number)
                shutil.rmtree(folder, ignore_errors=True)
                folder.mkdir(parents=True)
                for name in before:
                    (folder / name).write_bytes(b"kept\r\n")
                result = run_chronex(tail, cwd=folder)
                self.assertBytes(result.err, b"", "standard error")
                parts = checked_report(self, result.out, 0)
                self.assertEqual(sorted(os.listdir(folder)), after)
                self.assertBytes(parts["output"], output)
                self.assertEqual(parts["status"], b"0")
                self.assertBytes(parts["line"], shown, "command line")


if __name__ == "__main__":
    unittest.main()
