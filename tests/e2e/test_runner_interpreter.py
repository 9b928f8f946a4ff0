"""The runner against another interpreter, in scratch copies of the Wine prefixes: a stand-in
cmd.exe that writes back the command line it was given, in the folder chronex runs the
interpreter from, and then no cmd.exe at all, for a start that fails. On 64-bit Windows that
folder is the native System32, with the 32-bit system folder as the fallback."""

import shutil
import unittest

from harness import (BUILD, EMIT, PREFIX, PREFIX32, SCRATCH, WineTestCase, chronex_line,
                     interpreter_folder, make_scratch_prefix, prefer_native_cmd,
                     remove_scratch_prefix, run_capture, run_unicode, system_folder, winpath)
from test_report import checked_report

SCRATCH_PREFIX = SCRATCH / "prefix-interpreter"
SCRATCH_PREFIX32 = SCRATCH / "prefix-interpreter32"


def setUpModule():
    # One copy of each prefix for the module: a copy takes a few seconds.
    for prefix, source in [(SCRATCH_PREFIX, PREFIX), (SCRATCH_PREFIX32, PREFIX32)]:
        make_scratch_prefix(prefix, source)
        shutil.copyfile(BUILD / "cmdspy.exe", interpreter_folder(prefix) / "cmd.exe")
        prefer_native_cmd(prefix)


def tearDownModule():
    remove_scratch_prefix(SCRATCH_PREFIX)
    remove_scratch_prefix(SCRATCH_PREFIX32)


class ScratchPrefixTest(WineTestCase):
    """Runs in the scratch prefix, whose cmd.exe is the stand-in."""

    def capture(self, command_line: bytes, prefix=SCRATCH_PREFIX, **kwargs):
        return run_capture(command_line, prefix=prefix, **kwargs)


class CommandLineTest(ScratchPrefixTest):
    def test_the_command_line_given_to_the_interpreter(self):
        cases = [
            # command line, locale, what the interpreter gets (as UTF-8)
            (b"dir \\", None, b"CMD.EXE /C dir \\"),  # no quote first: as it is
            (b"dir", None, b"CMD.EXE /C dir"),
            (b'echo "a b"', None, b'CMD.EXE /C echo "a b"'),
            # A quote first: a pair for the interpreter to take off, with two quotes too.
            (b'"C:\\a b\\t.exe" "x y"', None, b'CMD.EXE /C ""C:\\a b\\t.exe" "x y""'),
            (b'"C:\\R&D\\x.exe" a', None, b'CMD.EXE /C ""C:\\R&D\\x.exe" a"'),
            # One quoted argument alone: as it is, for the interpreter to run what is inside,
            # unless it names a file, which keeps its quotes.
            (b'"dir /w"', None, b'CMD.EXE /C "dir /w"'),
            (b'"' + winpath(EMIT).encode() + b'"', None,
             b'CMD.EXE /C ""' + winpath(EMIT).encode() + b'""'),
            (b"", None, b"CMD.EXE /C "),  # empty: nothing after /C
            # ANSI bytes, converted by the ANSI code page: 1252, then 1251
            (b"echo caf\xe9", None, "CMD.EXE /C echo caf\u00e9".encode()),
            (b"echo caf\xe9", "ru_RU.UTF-8", "CMD.EXE /C echo caf\u0439".encode()),
        ]
        for line, locale, expected in cases:
            with self.subTest(line=line, locale=locale):
                kwargs = {"locale": locale} if locale else {}
                result = self.capture(line, **kwargs)
                self.assertTrue(result.started)
                self.assertBytes(result.output, b"spy:" + expected + b"\r\n")
                self.assertEqual(result.handles, 0)

    def test_every_character_typed_reaches_the_interpreter(self):
        # chronex itself, given a UTF-16 command line: characters no ANSI code page holds, one
        # of them beyond 0xFFFF. Item 2 shows them in the ANSI code page (no console: "?" for
        # each, and under Wine for each half of the one beyond 0xFFFF); the stand-in's UTF-8 copy
        # of its command line shows them as typed.
        typed = 'echo "\u2603 \u0444\u0430\u0439\u043b" \u65e5\u672c\U0001f600'
        result = run_unicode(chronex_line(b"").decode() + typed, prefix=SCRATCH_PREFIX)
        self.assertEqual(result.code, 0, result)
        parts = checked_report(self, result.out, 0)
        self.assertBytes(parts["line"], b'echo "? ????" ????', "item 2")
        self.assertBytes(parts["output"], b"spy:CMD.EXE /C " + typed.encode() + b"\r\n")


class FailedStartTest(ScratchPrefixTest):
    def test_a_start_that_fails_is_reported_and_changes_nothing(self):
        # Every cmd.exe of the prefix set aside: in a 64-bit prefix the native one and the 32-bit
        # one it falls back to.
        interpreters = {interpreter_folder(p) / "cmd.exe"
                        for p in (SCRATCH_PREFIX, SCRATCH_PREFIX32)}
        interpreters.add(system_folder(SCRATCH_PREFIX) / "cmd.exe")
        for interpreter in interpreters:
            interpreter.rename(interpreter.with_name("cmd.exe.aside"))
        try:
            cases = [
                (b"echo hello", 2),  # no interpreter: the file is not found
                # Longer than the system takes: refused as Windows refuses it (Wine would start
                # it cut short), before the interpreter is looked for.
                (b"echo " + b"x" * 40000, 206),
            ]
            for prefix in (SCRATCH_PREFIX, SCRATCH_PREFIX32):
                for line, error in cases:
                    with self.subTest(prefix=prefix.name, length=len(line)):
                        result = self.capture(line, prefix=prefix, status=77)
                        self.assertFalse(result.started)
                        self.assertEqual((result.error, result.step), (error, b"CreateProcessW"))
                        # The system's text for the error, on one line, without a trailing blank.
                        self.assertRegex(result.message, rb"^\S(.*\S)?$")
                        self.assertEqual((result.status, result.output), (77, b""))
                        self.assertEqual(result.handles, 0)
        finally:
            for interpreter in interpreters:
                interpreter.with_name("cmd.exe.aside").rename(interpreter)

    def test_without_the_native_interpreter_the_system_folders_runs(self):
        # 64-bit: no cmd.exe in the native folder, the stand-in in the 32-bit one, which runs.
        native = interpreter_folder(SCRATCH_PREFIX) / "cmd.exe"
        wow = system_folder(SCRATCH_PREFIX) / "cmd.exe"
        native.rename(native.with_name("cmd.exe.aside"))
        wow.rename(wow.with_name("cmd.exe.wine"))
        shutil.copyfile(BUILD / "cmdspy.exe", wow)
        try:
            result = self.capture(b"dir")
            self.assertTrue(result.started, result)
            self.assertBytes(result.output, b"spy:CMD.EXE /C dir\r\n")
        finally:
            wow.unlink()
            wow.with_name("cmd.exe.wine").rename(wow)
            native.with_name("cmd.exe.aside").rename(native)


if __name__ == "__main__":
    unittest.main()
