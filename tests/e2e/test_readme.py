"""The README's examples print what they show. Every line of a README block that starts with the
prompt `C:\\work>` is run as typed at a CMD prompt (`cmd.exe /c` and the line, through the tests'
launcher) in a folder that stands for C:\\work, with chronex.exe in it; what it prints on standard
output and standard error must be the lines that follow it in the block, up to the next prompt.
The dates, times and elapsed times are the only parts that may differ. The batch script the README
shows is the one that runs."""

import re
import shutil
import tempfile
import unittest
from pathlib import Path

from harness import CHRONEX, ROOT, SCRATCH, WineTestCase, run_raw

README = ROOT / "README.md"
PROMPT = "C:\\work> "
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


def examples(text):
    """(prompt line's command, the lines shown after it) for every prompt of every block."""
    found = []
    for _, lines in blocks(text):
        lines = [line.strip() if line.strip() == "" else line for line in lines]
        for i, line in enumerate(lines):
            if line.startswith(PROMPT):
                shown = []
                for after in lines[i + 1:]:
                    if after.startswith(PROMPT):
                        break
                    shown.append(after)
                found.append((line[len(PROMPT):], shown))
    return found


def script(text):
    """The batch script the README shows, by the name in its first remark."""
    for language, lines in blocks(text):
        if language == "bat" and len(lines) > 1 and lines[1].startswith(f"rem {SCRIPT}:"):
            return "\r\n".join(lines) + "\r\n"
    raise AssertionError(f"README.md shows no {SCRIPT}")


def comparable(lines):
    """The lines with the moments and the elapsed times made alike, trailing empty lines off."""
    lines = [ELAPSED.sub(r"\1hh:nn:ss.zzz", MOMENT.sub("ddd mm/dd/yyyy at hh:nn:ss.zzz", line))
             for line in lines]
    while lines and lines[-1] == "":
        lines.pop()
    return lines


class ReadmeTest(WineTestCase):
    def setUp(self):
        SCRATCH.mkdir(parents=True, exist_ok=True)
        self.work = Path(tempfile.mkdtemp(dir=SCRATCH, prefix="readme-"))
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        text = README.read_text(encoding="utf-8")
        files = dict(FIXTURES, **{SCRIPT: script(text)})
        for name, content in files.items():
            path = self.work / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(content.encode("ascii"))
        shutil.copyfile(CHRONEX, self.work / "chronex.exe")
        self.examples = examples(text)

    def test_every_example_prints_what_it_shows(self):
        self.assertGreaterEqual(len(self.examples), 5, "the README's prompts were not found")
        for command, shown in self.examples:
            with self.subTest(command=command):
                with open(self.work / "printed.bin", "w+b") as printed:
                    result = run_raw(b"C:\\windows\\system32\\cmd.exe /c " + command.encode(),
                                     cwd=self.work, stdout=printed, stderr=printed)
                    printed.seek(0)
                    output = printed.read()
                self.assertNotIn(result.code, (250, 251), output)  # the launch itself failed
                # Every line printed ends with CR LF. Without a console chronex writes ANSI text:
                # code page 1252 here, whose characters the README shows in UTF-8 (the banner's ©).
                self.assertNotIn(b"\n", output.replace(b"\r\n", b""), output)
                lines = output.decode("cp1252").split("\r\n")
                self.assertEqual(comparable(lines), comparable(shown))


if __name__ == "__main__":
    unittest.main()
