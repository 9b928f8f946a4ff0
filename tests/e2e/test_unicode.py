"""Every character of the command line reaches the interpreter as typed. chronex is started by a
UTF-16 command line, as a Unicode console or a shortcut starts it, holding characters that no
ANSI code page holds; a command line that the ANSI code page does hold gives the very report it
gives when handed over in ANSI, in single-byte and double-byte code pages alike."""

import shutil
import unittest

from harness import SCRATCH, WineTestCase, chronex_line, run_on_console, run_raw, run_unicode
from test_report import checked_report


def chronex_unicode(tail: str, **kwargs):
    return run_unicode(chronex_line(b"").decode() + tail, **kwargs)


class FileNamesTest(WineTestCase):
    def setUp(self):
        self.folder = SCRATCH / "unicode-names"
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def report(self, tail: str, line: bytes):
        """Runs chronex in the folder; checks the whole report and item 2, gives the output."""
        result = chronex_unicode(tail, cwd=self.folder)
        self.assertEqual(result.code, 0, result)
        self.assertBytes(result.err, b"", "standard error")
        parts = checked_report(self, result.out, 0)
        self.assertBytes(parts["line"], line, "item 2")
        self.assertEqual(parts["status"], b"0")
        return parts["output"]

    def test_del_removes_only_the_file_named(self):
        # Read in ANSI, the snowman became "?", a wildcard: all three went.
        for name in ["photo 1.txt", "photo 2.txt", "photo \u2603.txt"]:
            (self.folder / name).write_bytes(b"x")
        self.assertBytes(self.report('del "photo \u2603.txt"', b'del "photo ?.txt"'), b"")
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()),
                         ["photo 1.txt", "photo 2.txt"])

    def test_type_prints_a_file_named_outside_the_ansi_code_page(self):
        cases = [
            # file name, item 2 (the ANSI code page shows "?" for what it lacks)
            ("\u0444\u0430\u0439\u043b \u65e5\u672c.txt", b'type "???? ??.txt"'),  # Cyrillic, CJK
            ("caf\u00e9\u2603.txt", b"type caf\xe9?.txt"),  # one character 1252 has, one it lacks
        ]
        for name, line in cases:
            with self.subTest(name=name):
                (self.folder / name).write_bytes(b"the content\r\n")
                tail = f'type "{name}"' if " " in name else f"type {name}"
                self.assertBytes(self.report(tail, line), b"the content\r\n")
                (self.folder / name).unlink()

    def test_a_utf8_console_shows_the_characters_typed(self):
        typed = "rem \u2603 \u0444\u0430\u0439\u043b caf\u00e9 \u65e5\u672c"
        result = run_on_console(chronex_line(b"") + typed.encode(), console_code_page=65001,
                                launcher_args=["-utf8", "1"])
        parts = checked_report(self, result.out, 0)
        self.assertBytes(parts["line"], typed.encode(), "item 2")
        self.assertBytes(parts["output"], b"")


class AnsiCommandLineTest(WineTestCase):
    def test_the_same_report_as_through_the_ansi_command_line(self):
        # Quoted arguments and a semicolon around characters above 127.
        cases = [
            # locale, its ANSI code page, the arguments after "echo"
            ("en_US.UTF-8", "cp1252", ["caf\u00e9 \u00fc", "\u20ac;x"]),
            ("ru_RU.UTF-8", "cp1251", ["\u0444\u0430\u0439\u043b \u0401", "\u0436;x"]),
            # Double-byte: the second byte of each of these is a backslash (0x5C).
            ("ja_JP.UTF-8", "cp932", ["\u65e5\u672c \u8868", "\u30bd;x"]),
        ]
        for locale, code_page, arguments in cases:
            with self.subTest(locale=locale):
                typed = "echo " + " ".join(f'"{a}"' if " " in a else a for a in arguments)
                ansi = run_raw(chronex_line(typed.encode(code_page)), locale=locale)
                wide = chronex_unicode(typed, locale=locale)
                for result in (ansi, wide):
                    self.assertEqual(result.code, 0, result)
                    self.assertBytes(result.err, b"", "standard error")
                ansi_parts = checked_report(self, ansi.out, 0, locale=locale)
                wide_parts = checked_report(self, wide.out, 0, locale=locale)
                self.assertBytes(wide_parts["line"], typed.encode(code_page), "item 2")
                for item in ("line", "output", "status"):
                    self.assertBytes(wide_parts[item], ansi_parts[item], item)


if __name__ == "__main__":
    unittest.main()
