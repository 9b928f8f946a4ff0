"""The README's examples print what they show. Every line of a README block that starts with the
prompt `C:\\work>` and a command is run as typed at a CMD prompt (`cmd.exe /c` and the line,
through the tests' launcher) in a folder that stands for C:\\work, with chronex.exe in it; what it
prints on standard output and standard error must be the lines that follow it up to the next
prompt, empty lines included. That is what the screen shows: the printed text split at its line
ends, its last piece (empty after a final line end) ended by the line end that the prompt writes
before itself, then the prompt. So each example ends where the prompt comes back, shown bare
(`C:\\work>`). The dates, times and elapsed times are the only parts that may differ. The
release's README.txt (docs/release-readme.txt) shows its examples indented by four blanks and is
held to the same.

The batch script the README shows for CI is the one that runs, in four cases: the tests fail (the
script ends with their status), pass (0), chronex is missing (not 0, whatever a STATUS or a
tests.log left behind says), and the interpreter cannot be started (chronex's 1). So is ci.bat,
the script for CHRONEX_EXIT and CHRONEX_RECORD, and so are the shell lines that start chronex with
an exact command line, and tools/wine-run's --help."""

import json
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import (CHRONEX, PREFIX, ROOT, SCRATCH, WineTestCase, interpreter_folder,
                     make_scratch_prefix, prefer_native_cmd, remove_scratch_prefix, run_raw,
                     system_folder, wine_env, winpath)

README = ROOT / "README.md"
RELEASE_README = ROOT / "docs" / "release-readme.txt"
PROMPT = "C:\\work>"
INDENT = "    "  # of an example in the release's README.txt
# What the examples' folder holds besides chronex.exe and the script the README shows.
FIXTURES = {
    "tools/chronex.exe": "",
    "tools/notes.txt": "",
    "build.bat": "@echo off\r\necho Compiling main.c\r\necho Linking app.exe\r\n",
    "tests.bat": "@echo off\r\necho test_parse ... ok\r\necho test_render ... FAILED\r\nexit /b 1\r\n",
    "fruit.txt": "apple\r\nbanana\r\ncherry\r\nmango\r\n",
}
SCRIPT = "timed-tests.bat"
MOMENT = re.compile(r"\b[A-Z][a-z]{2} \d\d/\d\d/\d{4} at \d\d:\d\d:\d\d\.\d{3}\b")
ELAPSED = re.compile(r"(Elapsed Time :  )\d{2,}:\d\d:\d\d\.\d{3}")


def blocks(text):
    """The README's fenced blocks: (language, lines)."""
    return [(m.group(1), m.group(2).split("\n"))
            for m in re.finditer(r"^ *```(\w*)\n(.*?)\n *```$", text, re.M | re.S)]


def examples(lines, indent=""):
    """(the command after a prompt, the lines shown after it up to the next prompt) for every
    prompt with a command among these lines; each line's indent taken off. An example that no
    prompt ends is an error: the screen's last lines would be left out."""
    lines = ["" if line.strip() == "" else line for line in lines]
    found = []
    for i, line in enumerate(lines):
        if not line.startswith(indent + PROMPT + " "):
            continue
        shown = []
        for after in lines[i + 1:]:
            if after.startswith(indent + PROMPT):
                found.append((line[len(indent + PROMPT + " "):], shown))
                break
            if after and not after.startswith(indent):
                raise AssertionError(f"the example {line!r} ends before the prompt comes back")
            shown.append(after[len(indent):])
        else:
            raise AssertionError(f"the example {line!r} ends before the prompt comes back")
    return found


def readme_examples():
    text = README.read_text(encoding="utf-8")
    found = [example for _, lines in blocks(text) for example in examples(lines)]
    return found + examples(RELEASE_README.read_text(encoding="utf-8").split("\n"), INDENT)


def script(text, name=SCRIPT):
    """The batch script README.md shows, by the name in its first remark."""
    for language, lines in blocks(text):
        if language == "bat" and len(lines) > 1 and lines[1].startswith(f"rem {name}:"):
            return "\r\n".join(lines) + "\r\n"
    raise AssertionError(f"README.md shows no {name}")


def indented_script(text):
    """The batch script the release's README.txt shows: the indented lines from its first."""
    lines = text.split("\n")
    start = lines.index(INDENT + "@echo off")
    shown = []
    for line in lines[start:]:
        if not line.startswith(INDENT):
            break
        shown.append(line[len(INDENT):])
    return "\r\n".join(shown) + "\r\n"


def comparable(lines):
    """The lines with the moments and the elapsed times made alike."""
    return [ELAPSED.sub(r"\1hh:nn:ss.zzz", MOMENT.sub("ddd mm/dd/yyyy at hh:nn:ss.zzz", line))
            for line in lines]


def make_work_folder(name, script_text, files=FIXTURES, chronex=True):
    """A folder that stands for C:\\work: the fixtures, the script and, unless told, chronex."""
    SCRATCH.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(dir=SCRATCH, prefix=name))
    for file_name, content in dict(files, **{SCRIPT: script_text}).items():
        path = work / file_name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content.encode("ascii"))
    if chronex:
        shutil.copyfile(CHRONEX, work / "chronex.exe")
    return work


def run_at_prompt(work: Path, command: str, interpreter=b"C:\\windows\\system32\\cmd.exe",
                  **kwargs):
    """Runs the line as typed at a prompt in the folder: the whole 32-bit exit code and what it
    printed on standard output and standard error together."""
    code_file = work / "code.txt"
    code_file.unlink(missing_ok=True)
    with open(work / "printed.bin", "w+b") as printed:
        result = run_raw(interpreter + b" /c " + command.encode(), cwd=work, stdout=printed,
                         stderr=printed, launcher_args=["-codefile", winpath(code_file)], **kwargs)
        printed.seek(0)
        output = printed.read()
    if not code_file.exists():  # the launch itself failed
        raise AssertionError(f"the launcher failed ({result.code}): {output!r}")
    code = int(code_file.read_bytes())
    return code - (1 << 32) if code >= 1 << 31 else code, output  # as the report shows it


class ReadmeTest(WineTestCase):
    def setUp(self):
        self.work = make_work_folder("readme-", script(README.read_text(encoding="utf-8")))
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def test_every_example_prints_what_it_shows(self):
        found = readme_examples()
        self.assertGreaterEqual(len(found), 8, "the READMEs' prompts were not found")
        for command, shown in found:
            with self.subTest(command=command):
                _, output = run_at_prompt(self.work, command)
                # Every line printed ends with CR LF. Without a console chronex writes ANSI text:
                # code page 1252 here, whose characters the README shows in UTF-8 (the banner's ©).
                self.assertNotIn(b"\n", output.replace(b"\r\n", b""), output)
                self.assertEqual(comparable(output.decode("cp1252").split("\r\n")),
                                 comparable(shown))

    def test_the_release_readme_shows_the_same_script(self):
        self.assertEqual(indented_script(RELEASE_README.read_text(encoding="utf-8")),
                         script(README.read_text(encoding="utf-8")))


def tests_bat(status: int) -> str:
    return f"@echo off\r\necho test_render ... status {status}\r\nexit /b {status}\r\n"


# A report of a run of tests that passed, as an earlier run may have left it in tests.log.
STALE_LOG = "\r\nCHRONEX :  Command Line :  tests.bat\r\n\r\nERRORLEVEL = 0 [0]\r\n\r\n"


class CiRecipeTest(WineTestCase):
    """The README's script for CI cannot pass without running the tests."""

    def setUp(self):
        self.script = script(README.read_text(encoding="utf-8"))

    def work(self, status, chronex=True):
        work = make_work_folder("recipe-", self.script, {"tests.bat": tests_bat(status)}, chronex)
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        return work

    def test_ends_with_the_status_of_the_tests(self):
        for status in (3, 0, -1073741510):
            with self.subTest(status=status):
                code, printed = run_at_prompt(self.work(status), SCRIPT)
                self.assertEqual(code, status, printed)
                self.assertEqual(printed, f"tests.bat ended with status {status}\r\n".encode())

    def test_fails_when_chronex_is_not_found(self):
        # Neither a STATUS of the caller's environment nor the report of an earlier run counts.
        work = self.work(0, chronex=False)
        (work / "tests.log").write_bytes(STALE_LOG.encode())
        code, printed = run_at_prompt(work, f'"set STATUS=0&& {SCRIPT}"')
        self.assertNotEqual(code, 0, printed)
        self.assertIn(b"chronex did not time tests.bat", printed)
        self.assertNotIn(b"ended with status", printed)


class CiSettingsScriptTest(WineTestCase):
    """The README's ci.bat, with CHRONEX_EXIT and CHRONEX_RECORD: it stops at the first step that
    fails, with that step's status, and the record holds a line for each step that ran."""

    def run_script(self, build_status, tests_status):
        readme = README.read_text(encoding="utf-8")
        files = {"build.bat": tests_bat(build_status), "tests.bat": tests_bat(tests_status),
                 "ci.bat": script(readme, "ci.bat")}
        work = make_work_folder("ci-", script(readme), files)
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        code, printed = run_at_prompt(work, "ci.bat")
        lines = (work / "timings.jsonl").read_text(encoding="utf-8").splitlines()
        return code, printed, [json.loads(line) for line in lines]

    def test_stops_at_the_first_step_that_fails_with_its_status(self):
        for build, tests, code, steps in ((0, 3, 3, [("build.bat", 0), ("tests.bat", 3)]),
                                          (5, 0, 5, [("build.bat", 5)]),
                                          (0, 0, 0, [("build.bat", 0), ("tests.bat", 0)])):
            with self.subTest(build=build, tests=tests):
                ended, printed, records = self.run_script(build, tests)
                self.assertEqual(ended, code, printed)
                self.assertEqual([(r["command_line"], r["status"]) for r in records], steps)
                self.assertEqual([r["exit_code"] for r in records], [s for _, s in steps])


NO_CMD_PREFIX = SCRATCH / "prefix-readme-no-cmd"


class CiRecipeFailedStartTest(WineTestCase):
    """In a prefix without cmd.exe in either system folder chronex cannot start the interpreter
    (it ends with 1, its report showing status 0); the script runs in a copy of the interpreter
    under another name, which Wine runs from the file."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        make_scratch_prefix(NO_CMD_PREFIX)
        prefer_native_cmd(NO_CMD_PREFIX)
        for folder in {interpreter_folder(NO_CMD_PREFIX), system_folder(NO_CMD_PREFIX)}:
            (folder / "cmd.exe").unlink()

    @classmethod
    def tearDownClass(cls):
        remove_scratch_prefix(NO_CMD_PREFIX)

    def test_fails_with_chronexs_exit_code(self):
        work = make_work_folder("recipe-", script(README.read_text(encoding="utf-8")),
                                {"tests.bat": tests_bat(0)})
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        shutil.copyfile(system_folder(PREFIX) / "cmd.exe", work / "prompt.exe")
        interpreter = winpath(work / "prompt.exe").encode()
        code, printed = run_at_prompt(work, SCRIPT, interpreter, prefix=NO_CMD_PREFIX)
        self.assertEqual(code, 1, printed)
        self.assertIn(b"CHRONEX: the command could not be started: ", printed)
        self.assertIn(b"chronex did not time tests.bat: exit code 1", printed)
        self.assertIn(b"ERRORLEVEL = 0 [1]", (work / "tests.log").read_bytes())


class ExactLineRecipeTest(WineTestCase):
    """The README's shell lines that start chronex with an exact Windows command line, run by bash
    from a tree whose build/win32 and tools are the real ones."""

    def test_writes_out_txt_and_prints_the_report(self):
        recipe = next("\n".join(lines) for language, lines in blocks(README.read_text("utf-8"))
                      if language == "sh" and any("launch.exe -cmdfile" in line for line in lines))
        SCRATCH.mkdir(parents=True, exist_ok=True)
        top = Path(tempfile.mkdtemp(dir=SCRATCH, prefix="exact-line-"))
        self.addCleanup(shutil.rmtree, top, ignore_errors=True)
        (top / "build").mkdir()
        (top / "build" / "win32").symlink_to(CHRONEX.parent)
        (top / "tools").symlink_to(ROOT / "tools")
        done = subprocess.run(["bash", "-euc", recipe], cwd=top, capture_output=True,
                              env=wine_env(), timeout=120)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual((top / "out.txt").read_bytes(), b"hi\r\n")
        self.assertTrue(done.stdout.endswith(b"\r\nERRORLEVEL = 0 [0]\r\n\r\n"), done.stdout)


class WineRunHelpTest(unittest.TestCase):
    """The README's table of tools/wine-run's options, and its --help, which touches nothing."""

    def test_help_prints_the_usage_and_makes_no_prefix(self):
        with tempfile.TemporaryDirectory() as temp:
            prefix = Path(temp) / "nothing" / "prefix"
            for args in (["--help"], ["--prefix", str(prefix), "--help"]):
                with self.subTest(args=args):
                    done = subprocess.run([str(ROOT / "tools" / "wine-run"), *args],
                                          capture_output=True, text=True,
                                          env={"PATH": "/usr/bin:/bin",
                                               "CHRONEX_WINEPREFIX": str(prefix)})
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                    self.assertTrue(done.stdout.startswith("Usage: tools/wine-run"), done.stdout)
                    for option in ("--prefix DIR", "--init", "--help"):
                        self.assertIn(option, done.stdout)
                    self.assertEqual(list(Path(temp).iterdir()), [])
        table = README.read_text(encoding="utf-8")
        for row in ("| `--prefix DIR` |", "| `--init`"):
            self.assertIn(row, table)


if __name__ == "__main__":
    unittest.main()
