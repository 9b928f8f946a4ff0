"""Lines typed after chronex's name run as they run typed at a CMD prompt, under Wine: each line
runs as `chronex <line>` and, in the same scratch folder planted afresh, as
`CMD.EXE /S /C "<line>"` on a console (the prompt's own way of running a line), and the
command's output in the report (item 4), its exit status and the files left must be the same.
The report is checked whole, and item 2 shows the line as typed. The only differences are the
ones chronex means: a leading CMD /C pair is dropped, a line that is one quoted argument runs
what is inside unless it names a program, and the ends are trimmed; for those the prompt runs the
line chronex runs."""

import shutil
import unittest
from pathlib import Path

from harness import (BUILD, EMIT, PREFIX, SCRATCH, WineTestCase, interpreter_folder,
                     run_chronex, run_on_console, winpath)
from test_report import checked_report

# The interpreter chronex runs under WoW64: the native one, which a 32-bit launcher reaches as
# Sysnative.
PROMPT = b"C:\\windows\\Sysnative\\cmd.exe"
FOLDER = SCRATCH / "prompt"

# A file planted as a copy of emit.exe (see tests/e2e/emit.cpp).
PROGRAM = object()
# One planted as a copy of argdump.exe, which shows that it ran without any argument.
DUMP = object()
# A batch file that leaves a mark when it runs, where a line cut at & would run it.
PLANTED = b"@echo planted>planted.txt\r\n"

FILES = {"f.txt": b"x one\r\nx two\r\nthree\r\n"}
COPY = {"a.txt": b"A\r\n", "b.txt": b"B\r\n", "a+b.txt": b"A plus B\r\n"}


def run_at_prompt(line: bytes, cwd: Path, env=None):
    """Runs CMD.EXE /S /C "<line>" with a console (at a terminal), its standard output and
    standard error into one file; gives back that file's bytes and the exit code."""
    result = run_on_console(PROMPT + b' /S /C "' + line + b'"', stderr_too=True, cwd=cwd, env=env)
    code = result.code
    return result.out, code - (1 << 32) if code >= 1 << 31 else code


def plant(folder: Path, files: dict):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name, content in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if content is PROGRAM or content is DUMP:
            shutil.copyfile(EMIT if content is PROGRAM else BUILD / "argdump.exe", path)
        else:
            path.write_bytes(content)


def files_left(folder: Path) -> dict:
    return {str(p.relative_to(folder)): (p.read_bytes() if p.is_file() else None)
            for p in sorted(folder.rglob("*"))}


class AsAtAPromptTest(WineTestCase):
    def compare(self, cases, folder_name, env=None):
        """env: variables for chronex and the prompt alike, {folder} in them as in the line. A
        case whose files hold DUMP, or whose expected output is DUMP, asks that argdump ran."""
        for number, case in enumerate(cases):
            folder = FOLDER / folder_name / str(number)
            # {folder} stands for the scratch folder's full path.
            line, files = case[0].replace(b"{folder}", winpath(folder).encode()), case[1]
            case_env = {name: value.replace("{folder}", winpath(folder))
                        for name, value in (env or {}).items()}
            prompt_line = case[2] if len(case) > 2 and case[2] is not None else line
            expected = case[3] if len(case) > 3 else None
            shown = case[4] if len(case) > 4 else line.strip(bytes(range(33)))
            with self.subTest(line=line):
                plant(folder, files)
                result = run_chronex(line, cwd=folder, env=case_env)
                self.assertBytes(result.err, b"", "standard error")
                parts = checked_report(self, result.out, 0)
                self.assertBytes(parts["line"], shown, "item 2")
                chronex_files = files_left(folder)

                plant(folder, files)
                output, status = run_at_prompt(prompt_line, folder, case_env)
                self.assertBytes(parts["output"], output, "item 4 against the prompt")
                self.assertEqual(int(parts["status"]), status, "exit status")
                self.assertEqual(chronex_files, files_left(folder), "files left")
                self.assertNotIn("planted.txt", chronex_files, "the planted batch file ran")
                if expected is not None and expected is not DUMP:
                    self.assertBytes(output, expected, "the prompt's output")
                if DUMP in files.values() or expected is DUMP:
                    self.assertTrue(output.startswith(b"count=0\r\n"), "the program ran")

    def test_lines_that_rebuilding_changed(self):
        # (line, files planted, the prompt's line when not the same, the prompt's output)
        cases = [
            (b'echo hi>"out.txt"', {}, None, b""),
            (b'dir /b nosuch 2>"err.txt"', {}),
            (b'if "a"=="a" echo yes', {}, None, b"yes\r\n"),
            (b'for /f "tokens=2 delims=," %a in ("x,y,z") do @echo %a', {}, None, b"y\r\n"),
            (b'if exist "f.txt" (type "f.txt")', FILES, None, FILES["f.txt"]),
            (b'copy "a+b.txt" c.txt', COPY),
            (b"del a.txt;b.txt", COPY),
            (b'for %f in (*.txt) do @type "%f"', {"x y.txt": b"1\r\n", "z.txt": b"2\r\n"}),
            (b'"pf (x86)\\x.exe" out:6869', {"pf (x86)/x.exe": PROGRAM}, None, b"hi"),
            (b'"{folder}\\pf (x86)\\x.exe" out:6869', {"pf (x86)/x.exe": PROGRAM}, None, b"hi"),
            (b'"R&D\\x.exe" out:6869', {"R&D/x.exe": PROGRAM, "R.bat": PLANTED}, None, b"hi"),
            # How other programs quote a quote inside an argument: what arrives is as typed.
            (b'x.exe cmdline pad:-Command "pad:Write-Host \\"hi there\\""', {"x.exe": PROGRAM},
             None, b'x.exe cmdline pad:-Command "pad:Write-Host \\"hi there\\""'),
            (b'echo "hello"', {}, None, b'"hello"\r\n'),
            (b"echo a  b", {}, None, b"a  b\r\n"),
            (b"echo \x1b[1mbold", {}, None, b"\x1b[1mbold\r\n"),
        ]
        self.compare(cases, "changed")

    def test_lines_people_type(self):
        cases = [
            (b"echo hello", {}),
            (b"echo a& echo b", {}),
            (b"echo a ^& echo b", {}),
            (b"(echo a & echo b) > list.txt", {}),
            (b'dir /b *.txt | find "+"', COPY),
            (b'echo "a b" \'c d\' \\"e\\" ""f""', {}),
            (b'find "x" f.txt', FILES),
            (b'find /c "x" "f.txt"', FILES),
            (b"type nosuch.txt", {}),
            (b"exit /b 3", {}),
            (b'del "report,final.txt"',
             {"report": b"1", "final.txt": b"2", "report,final.txt": b""}),
            (b'del "a=b.txt"', {"a": b"1", "b.txt": b"2", "a=b.txt": b""}),
            (b"echo a;b,c=d", {}),
            (b"echo a\tb", {}),
            (b'ren f.txt "g h.txt"', FILES),
            (b'mkdir "new dir" && echo made', {}),
            (b"if not exist nosuch (echo none) else (echo some)", {}),
            (b"set X=1 & echo %X%", {}),
            (b"echo %PROCESSOR_ARCHITECTURE%", {}),
            (b'echo "unclosed  x', {}),
            (b'"echo" hi', {}),
            (b'"x.exe" out:6869', {"x.exe": PROGRAM}),
            (b"x.exe err:6f6f70730d0a out:6f6b exit:5", {"x.exe": PROGRAM}),
            (b'"pf (x86)\\t.bat"', {"pf (x86)/t.bat": b"@echo ran\r\n"}),
            # Not wrapped in quotes, which CMD.EXE /C would keep around a program's name.
            (b"my tool.exe", {"my tool.exe": PROGRAM, "my.bat": b"@echo my ran\r\n"}, None,
             b"my ran\r\n"),
            (b"@echo off & echo quiet", {}),
            (b"", {}),
        ]
        self.compare(cases, "typed")

    def test_a_lone_quoted_program(self):
        # One quoted argument that names a program, found as the interpreter finds it (%NAME%
        # expanded, the current directory, then PATH, with the extensions of PATHEXT), runs that
        # program whole, as at a prompt: cut at its blank or its &, it would run my.bat or R.bat.
        env = {"D": "{folder}", "WINEPATH": "{folder}\\bin"}
        cases = [
            (b'"%D%\\my dir\\tool&x.exe"', {"my dir/tool&x.exe": DUMP, "my.bat": PLANTED}),
            (b'"%d%\\my dir\\tool&x"', {"my dir/tool&x.exe": DUMP, "my.bat": PLANTED}),
            (b'"%CD%\\my dir\\tool&x.exe"', {"my dir/tool&x.exe": DUMP, "my.bat": PLANTED}),
            (b'"R&D tool"', {"R&D tool.exe": DUMP, "R.bat": PLANTED}),
            (b'"R&D tool"', {"bin/R&D tool.exe": DUMP, "R.bat": PLANTED}),
        ]
        self.compare(cases, "program", env)

    def test_a_lone_quoted_program_in_the_native_system_folder(self):
        # A 32-bit chronex sees the 32-bit system folder in System32's place; the interpreter it
        # starts is the native one, which finds the program there, by its path and on PATH.
        program = interpreter_folder() / "chronex R&D sys.exe"
        shutil.copyfile(BUILD / "argdump.exe", program)
        try:
            self.compare([(b'"C:\\windows\\system32\\chronex R&D sys.exe"', {}, None, DUMP),
                          (b'"chronex R&D sys"', {"chronex.bat": PLANTED}, None, DUMP)],
                         "native")
        finally:
            program.unlink()

    def test_a_lone_quoted_program_through_the_native_interpreters_variables(self):
        # A 32-bit chronex has ProgramFiles, CommonProgramFiles and PROCESSOR_ARCHITECTURE of the
        # x86 world; the native interpreter it starts expands them to the native values, and so
        # must the search. Looked for in the x86 folder, the program is "not found", the line is
        # cut at its &, and the fragment D\tool.bat in the current directory runs.
        programs = [PREFIX / "drive_c" / folder / "tool.exe"
                    for folder in ("Program Files/chronex R&D",
                                   "Program Files/Common Files/chronex R&D",
                                   "Program Files (x86)/chronex x86 R&D")]
        try:
            for program in programs:
                program.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(BUILD / "argdump.exe", program)
            fragment = {"D/tool.bat": PLANTED}
            self.compare([(b'"%ProgramFiles%\\chronex R&D\\tool"', fragment, None, DUMP),
                          (b'"%CommonProgramFiles%\\chronex R&D\\tool"', fragment, None, DUMP),
                          (b'"%D%\\%PROCESSOR_ARCHITECTURE% R&D\\tool"',
                           {"AMD64 R&D/tool.exe": DUMP, **fragment}),
                          # The same in a 32-bit process and a 64-bit one.
                          (b'"%ProgramFiles(x86)%\\chronex x86 R&D\\tool"', fragment, None, DUMP)],
                         "native variables", {"D": "{folder}"})
        finally:
            for program in programs:
                shutil.rmtree(program.parent, ignore_errors=True)

    def test_the_differences_chronex_means(self):
        # (line, files, the line chronex runs, which the prompt runs in its place, the prompt's
        # output, item 2)
        cases = [
            (b"cmd /c echo a  b", {}, b"echo a  b", b"a  b\r\n", b"echo a  b"),
            (b'CMD.EXE /K "dir /b"', COPY, b"dir /b", None, b'"dir /b"'),
            (b'"dir /b *.txt > list.txt"', COPY, b"dir /b *.txt > list.txt", b""),
            (b'"echo a& echo b"', {}, b"echo a& echo b", b"a\r\nb\r\n"),
            # At a prompt the quoted text is a program's name; to chronex a line, headed by the
            # interpreter's own command, which no file planted under that name replaces.
            (b'"echo a & echo b"', {"echo a & echo b.bat": PLANTED}, b"echo a & echo b",
             b"a \r\nb\r\n"),
            (b'"nosuch thing"', {}, b"nosuch thing"),
            (b"echo trailing  \t", {}, b"echo trailing", b"trailing\r\n"),
        ]
        self.compare(cases, "meant")


if __name__ == "__main__":
    unittest.main()
