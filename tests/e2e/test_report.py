"""The report of a timed run, byte for byte: its labels and line ends, the times and the elapsed
time, the command's output and exit status, and chronex's exit codes."""

import datetime
import os
import pty
import re
import shutil
import subprocess
import time
import unittest
from xml.etree import ElementTree

from harness import (BUILD, CHRONEX, DEFAULT_LOCALE, DEFAULT_TIMEOUT, LAUNCH, SCRATCH, WINE_RUN,
                     WineTestCase, chronex_line, copy_program, emit_line, prefix_for, run_chronex,
                     run_on_console, run_raw, run_unicode, run_wine, wait_for, wine_env, winpath)

VERINFO = BUILD / "verinfo.exe"
DAYS = rb"\S+"  # the locale's abbreviated day names, checked against DAY_NAMES

# Each locale's abbreviated day names, Monday first, in the locale's ANSI code page: those of the
# common locale data that Wine's locales carry (Windows' own German ones lack the dot, and its
# Russian ones are capitalised).
DAY_NAMES = {
    "en_US.UTF-8": [b"Mon", b"Tue", b"Wed", b"Thu", b"Fri", b"Sat", b"Sun"],
    "fi_FI.UTF-8": [b"ma", b"ti", b"ke", b"to", b"pe", b"la", b"su"],
    "de_DE.UTF-8": [b"Mo.", b"Di.", b"Mi.", b"Do.", b"Fr.", b"Sa.", b"So."],
    "ru_RU.UTF-8": [d.encode("cp1251") for d in
                    ["\u043f\u043d", "\u0432\u0442", "\u0441\u0440", "\u0447\u0442",
                     "\u043f\u0442", "\u0441\u0431", "\u0432\u0441"]],  # пн вт ср чт пт сб вс
    "ja_JP.UTF-8": [d.encode("cp932") for d in "\u6708\u706b\u6c34\u6728\u91d1\u571f\u65e5"],
}


def report_pattern(name: bytes, sep: bytes) -> re.Pattern:
    s = re.escape(sep)
    moment = DAYS + rb" \d\d/\d\d/\d{4} at \d\d" + s + rb"\d\d" + s + rb"\d\d\.\d{3}"
    n = re.escape(name)
    return re.compile(
        rb"\r\n"
        + n + rb" :  Command Line :  (?P<line>[^\r\n]*)\r\n"
        + n + rb" :    Start Line :  (?P<startline>" + moment + rb")\r\n\r\n"
        rb"(?P<output>.*)\r\n"
        + n + rb" :    Start Time :  (?P<start>" + moment + rb")\r\n"
        + n + rb" :      End Time :  (?P<end>" + moment + rb")\r\n"
        + n + rb" :  Elapsed Time :  (?P<elapsed>-?\d\d+" + s + rb"\d\d" + s + rb"\d\d\.\d{3})"
        rb"\r\n\r\n"
        rb"ERRORLEVEL = (?P<status>-?\d+) \[(?P<code>-?\d+)\]\r\n\r\n\Z", re.S)


def moment(text: bytes, sep: bytes) -> datetime.datetime:
    """The moment of a report time, its day name aside."""
    m = re.search(rb"(\d\d)/(\d\d)/(\d{4}) at (\d\d)" + re.escape(sep) + rb"(\d\d)"
                  + re.escape(sep) + rb"(\d\d)\.(\d{3})$", text)
    month, day, year, hour, minute, second, ms = map(int, m.groups())
    return datetime.datetime(year, month, day, hour, minute, second, ms * 1000)


def elapsed_text(delta: datetime.timedelta, sep: bytes) -> bytes:
    ms = round(delta.total_seconds() * 1000)
    sign, ms = ("-", -ms) if ms < 0 else ("", ms)
    text = f"{sign}{ms // 3600000:02d}:{ms // 60000 % 60:02d}:{ms // 1000 % 60:02d}.{ms % 1000:03d}"
    return text.replace(":", sep.decode()).encode()


def checked_report(test: unittest.TestCase, out: bytes, code: int, name=b"CHRONEX", sep=b":",
                   locale=DEFAULT_LOCALE):
    """The parts of a whole report (a dict of the pattern's groups), after checking its shape, its
    times against each other and their day names against the locale's, and chronex's exit code
    in its last line."""
    match = report_pattern(name, sep).match(out)
    test.assertIsNotNone(match, f"no whole report: {out[:300]!r} ... {out[-300:]!r}")
    parts = match.groupdict()
    test.assertEqual(parts["startline"], parts["start"])
    start, end = moment(parts["start"], sep), moment(parts["end"], sep)
    for item, when in (("start", start), ("end", end)):
        test.assertEqual(parts[item].split(b" ", 1)[0], DAY_NAMES[locale][when.weekday()],
                         f"the day name of {parts[item]!r} under {locale}")
    test.assertGreaterEqual(end, start)
    test.assertEqual(parts["elapsed"], elapsed_text(end - start, sep))
    test.assertEqual(int(parts["code"]), code)
    return parts


class ReportTest(WineTestCase):
    def report(self, tail: bytes, name=b"CHRONEX", sep=b":", code=0, **kwargs):
        """Runs chronex and returns the report's parts, after checking its whole shape."""
        result = run_chronex(tail, **kwargs)
        self.assertEqual(result.code, code, result)
        parts = checked_report(self, result.out, code, name, sep,
                               kwargs.get("locale", DEFAULT_LOCALE))
        parts["err"] = result.err
        return parts

    def test_a_run_and_its_output(self):
        cases = [
            (b"echo hello", b"hello\r\n"),                      # a line end, then an empty line
            (emit_line("out:616263"), b"abc"),                       # no line end: item 4 gives one
            (b"rem", b""),                                      # no output: an empty line
            (emit_line("out:0001ff0d0a", "err:6572720d0a"), b"\x00\x01\xff\r\nerr\r\n"),
            # No console: UTF-8 and 1252 lines go out as they came.
            (emit_line("out:636166c3a90d0a636166e9"), b"caf\xc3\xa9\r\ncaf\xe9"),
        ]
        for tail, output in cases:
            with self.subTest(tail=tail):
                parts = self.report(tail)
                self.assertEqual(parts["output"], output)
                self.assertEqual(parts["status"], b"0")
                self.assertEqual(parts["err"], b"")

    def test_command_line_shown_as_typed(self):
        for tail, shown in [(b'cmd /c echo "a b"', b'echo "a b"'), (b"", b""),
                            (b"echo a;b", b"echo a;b"), (b'echo  "x"\t""y  ', b'echo  "x"\t""y')]:
            with self.subTest(tail=tail):
                self.assertEqual(self.report(tail)["line"], shown)

    def test_the_programs_name_ends_at_its_closing_quote(self):
        # As Windows reads the line that started chronex: no blank is needed after the quoted
        # path, and what follows it is the command.
        quoted = b'"' + winpath(CHRONEX).encode() + b'"'
        for after, shown, output in [(b"echo hi", b"echo hi", b"hi\r\n"),
                                     (b'"echo a b"', b'"echo a b"', b"a b\r\n")]:
            with self.subTest(after=after):
                result = run_raw(quoted + after)
                self.assertEqual(result.code, 0, result)
                parts = checked_report(self, result.out, 0)
                self.assertBytes(parts["line"], shown, "item 2")
                self.assertBytes(parts["output"], output)

    def test_exit_status_is_shown_and_chronex_exits_zero(self):
        for status in ["1", "-1073741510", "259"]:
            with self.subTest(status=status):
                self.assertEqual(self.report(b"exit /b " + status.encode())["status"],
                                 status.encode())
        # 3221225786 read as unsigned: shown signed.
        self.assertEqual(self.report(emit_line("exit:3221225786"))["status"], b"-1073741510")

    def test_display_name_from_the_executable(self):
        for file_name, name in [("t.EXE", b"T"), ("a.exeb.exe", b"AB"), ("chronex", b"CHRONEX")]:
            with self.subTest(file=file_name):
                copy = copy_program(file_name)
                # The application name makes Windows run the file itself, not a name.exe.
                self.report(b"echo x", name=name, exe=copy, app=winpath(copy))

    def test_display_name_with_letters_beyond_ascii(self):
        # The extension goes whatever its letter case, and the name keeps its letters beyond
        # ASCII as they are: only a to z are upper-cased.
        cases = [("en_US.UTF-8", "cp1252", "t\u00e9st.Exe", b"T\xe9ST"),
                 ("ru_RU.UTF-8", "cp1251", "\u0442\u0435\u0441\u0442.eXe", b"\xf2\xe5\xf1\xf2"),
                 # Code page 1251 has no \u00e9: the path the system gives in ANSI holds an e.
                 ("ru_RU.UTF-8", None, "t\u00e9st.Exe", b"TEST")]
        for locale, code_page, file_name, name in cases:
            with self.subTest(file=file_name, locale=locale):
                copy = copy_program(file_name)
                # The launcher hands the line over in UTF-16 where the code page lacks a letter.
                if code_page is None:
                    result = run_unicode(f'"{winpath(copy)}" echo x', locale=locale)
                else:
                    line = b'"' + winpath(copy).encode(code_page) + b'" echo x'
                    result = run_raw(line, locale=locale)
                self.assertEqual(result.code, 0, result)
                checked_report(self, result.out, 0, name, locale=locale)

    def test_a_program_in_a_folder_with_a_blank_and_quoted_arguments(self):
        folder = SCRATCH / "with blank"
        folder.mkdir(parents=True, exist_ok=True)
        program = folder / "argdump.exe"
        shutil.copyfile(BUILD / "argdump.exe", program)
        tail = b'"' + winpath(program).encode() + b'" "a b" c'
        parts = self.report(tail)
        self.assertEqual(parts["line"], tail)
        self.assertIn(b"count=2\r\n", parts["output"])
        self.assertIn(b"1=" + b"a b".hex().upper().encode() + b"\r\n", parts["output"])

    def test_finnish_time_separator(self):
        parts = self.report(b"echo x", sep=b".", locale="fi_FI.UTF-8")
        self.assertEqual(parts["output"], b"x\r\n")

    def test_the_first_items_are_readable_while_the_command_runs(self):
        # The command copies chronex's standard input; it cannot end before that input does,
        # which the test closes only once it has read items 1 to 3.
        SCRATCH.mkdir(parents=True, exist_ok=True)
        cmdfile = SCRATCH / "report-live.cmdline"
        cmdfile.write_bytes(chronex_line(emit_line("cat")))
        with subprocess.Popen([str(WINE_RUN), "--prefix", str(prefix_for("en_US.UTF-8")),
                               str(LAUNCH), "-cmdfile", winpath(cmdfile)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=wine_env()) as process:
            first = b"".join(process.stdout.readline() for _ in range(4))
            self.assertRegex(first, rb"^\r\nCHRONEX :  Command Line :  [^\r]*emit\.exe cat\r\n"
                                    rb"CHRONEX :    Start Line :  [^\r]+\r\n\r\n$")
            process.stdin.write(b"typed\r\n")
            process.stdin.close()
            rest = process.stdout.read()
            self.assertEqual(process.wait(timeout=DEFAULT_TIMEOUT), 0)
        self.assertTrue(rest.startswith(b"typed\r\n\r\n"), rest)

    def test_the_end_is_read_when_the_command_ends_not_after_its_output_is_shown(self):
        # chronex's standard output is a console, which takes the 300,000 bytes of output only
        # as fast as the test reads them: showing them cannot finish before the test has read
        # nearly all. Once it has seen the output begin, the test stops reading until the
        # command has ended (it makes a file last) and a while after: the end time must come
        # before the test reads on. It is the command's end, not the end of chronex's printing.
        done = SCRATCH / f"report-console-end-{os.getpid()}.done"
        done.unlink(missing_ok=True)
        self.addCleanup(done.unlink, missing_ok=True)
        cmdfile = SCRATCH / "report-console-end.cmdline"
        cmdfile.parent.mkdir(parents=True, exist_ok=True)
        cmdfile.write_bytes(chronex_line(emit_line("pattern:300000", f"touch:{winpath(done)}")))
        master, slave = pty.openpty()
        with subprocess.Popen([str(WINE_RUN), "--prefix", str(prefix_for("en_US.UTF-8")),
                               str(LAUNCH), "-cmdfile", winpath(cmdfile)],
                              stdin=slave, stdout=slave, stderr=slave, env=wine_env(),
                              start_new_session=True) as process:
            os.close(slave)
            shown = b""
            # The terminal shows each line end as CR CR LF and wraps each write in escape
            # sequences: the first other byte after item 3 is the output's.
            while not re.search(rb"Start Line :  [^\r]+\r+\n\r+\n(?:\x1b\[[0-9;?]*[A-Za-z])*[^\x1b]",
                                shown):
                shown += os.read(master, 4096)
            self.assertTrue(wait_for(done.exists), "the command did not end while unread")
            time.sleep(2)  # not a window the outcome depends on: the end came before it began
            reading_on = datetime.datetime.now()
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the terminal's last holder has gone
                    break
                if not chunk:
                    break
                shown += chunk
            self.assertEqual(process.wait(timeout=DEFAULT_TIMEOUT), 0)
        os.close(master)
        end = re.search(rb"End Time :  ([^\r\n]+)", shown)
        self.assertIsNotNone(end, shown[-500:])
        self.assertLess(moment(end.group(1), b":"), reading_on)


class ConsoleOutputTest(WineTestCase):
    """Item 4 with a console whose output code page is not the ANSI one (1252), chronex's
    standard output a file: UTF-8 lines are shown from UTF-8, the others from ANSI."""

    def output(self, capture: bytes, code_page: int) -> bytes:
        result = run_on_console(chronex_line(emit_line("out:" + capture.hex())),
                                console_code_page=code_page)
        self.assertEqual(result.code, 0, result)
        return checked_report(self, result.out, 0)["output"]

    def test_utf8_lines_and_ansi_lines(self):
        ansi = "caf\u00e9 \u00fc\u00f1 \u00bd\r\n".encode("cp1252")  # in 437, 850 and UTF-8
        cases = [
            # café ☃ in UTF-8, a UTF-8 console: unchanged
            (65001, "caf\u00e9 \u2603".encode(), "caf\u00e9 \u2603".encode()),
            # café in UTF-8 and in 1252, one line each: both are café in 850
            (850, b"caf\xc3\xa9\r\ncaf\xe9\r\n", b"caf\x82\r\ncaf\x82\r\n"),
            # ANSI alone: converted from 1252 as it always was
            (850, ansi, ansi.decode("cp1252").encode("cp850")),
            (437, ansi, ansi.decode("cp1252").encode("cp437")),
            (65001, ansi, ansi.decode("cp1252").encode()),
        ]
        for code_page, capture, shown in cases:
            with self.subTest(code_page=code_page, capture=capture):
                self.assertBytes(self.output(capture, code_page), shown)


class VersionResourceTest(WineTestCase):
    def test_version_resource(self):
        result = run_wine(VERINFO, [winpath(CHRONEX)])
        self.assertEqual(result.code, 0, result)
        info = dict(line.split("=", 1) for line in result.out.decode().splitlines())
        self.assertEqual(info["FixedFileVersion"], "1.0.0.70")
        self.assertEqual(info["FixedProductVersion"], "1.0.0.70")
        self.assertEqual(info["FileVersion"], "1.0.0.70")
        self.assertEqual(info["ProductVersion"], "1.0.0.70")
        self.assertEqual(info["FileDescription"],
                         "Time the Execution of a Command and its Arguments")
        self.assertEqual(info["OriginalFilename"], "chronex.exe")
        for name in ["ProductName", "CompanyName", "LegalCopyright", "Comments"]:
            self.assertTrue(info.get(name), name)

    def test_application_manifest(self):
        result = run_wine(VERINFO, ["-manifest", winpath(CHRONEX)])
        self.assertEqual(result.code, 0, result)
        manifest = ElementTree.fromstring(result.out)
        level = manifest.find(".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
        self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))
        supported = [element.get("Id") for element in manifest.iter(
            "{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]
        self.assertEqual(supported, [
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
            "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
            "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
        ])
        # Nothing that would change what chronex does: no code page, no long paths, no DPI.
        for setting in (b"activeCodePage", b"longPathAware", b"dpiAware"):
            self.assertNotIn(setting, result.out)


class ImageTest(unittest.TestCase):
    def test_only_the_system_libraries_a_console_tool_needs_are_imported(self):
        # user32 above all: loading it costs more than the rest of the start-up together, and
        # makes the process a GUI one. Its upper-casing is loaded only when a text needs it.
        # advapi32 holds the random source and the pipe's security, which every run needs.
        dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", str(CHRONEX)], check=True,
                              stdout=subprocess.PIPE).stdout
        imported = re.findall(rb"DLL Name: (\S+)", dump)
        self.assertEqual(sorted(name.upper() for name in imported),
                         [b"ADVAPI32.DLL", b"KERNEL32.DLL", b"MSVCRT.DLL"])


if __name__ == "__main__":
    unittest.main()
