"""The settings for scripts and CI: CHRONEX_RECORD appends one line of JSON per run, whose fields
agree with the report of the same run; CHRONEX_EXIT=status ends chronex with the command's status.
A wrong setting, or a record file that cannot be opened, keeps the command from running."""

import datetime
import json
import threading
import unittest
import zoneinfo

from harness import (INTERRUPTED, INTERRUPTED_CODE, PREFIX, SCRATCH, Result, TaggedRunTestCase,
                     WineTestCase, chronex_line, emit_line, emit_pattern,
                     interpreter_folder, make_scratch_prefix, prefer_native_cmd,
                     remove_scratch_prefix, run_chronex, run_unicode, system_folder, wait_for,
                     winpath)
from test_report import elapsed_text, moment, report_pattern

ZONE = "Europe/Helsinki"  # an offset that UTC, Wine's default, would not show
ANY_MESSAGE = rb"[^\r\n]+"
# A prefix without the interpreter, where every start fails (error 2).
NO_CMD_PREFIX = SCRATCH / "prefix-record-no-cmd"
FIELDS = ["command_line", "start", "end", "elapsed_ms", "status", "exit_code", "output_bytes",
          "output_kept", "messages", "version"]


def setUpModule():
    make_scratch_prefix(NO_CMD_PREFIX, PREFIX)
    prefer_native_cmd(NO_CMD_PREFIX)  # else Wine runs its built-in interpreter for the lost file
    for folder in {interpreter_folder(NO_CMD_PREFIX), system_folder(NO_CMD_PREFIX)}:
        (folder / "cmd.exe").unlink()


def tearDownModule():
    remove_scratch_prefix(NO_CMD_PREFIX)


def record_lines(path):
    """The record file's lines, each parsed as JSON (one CR LF at the end of each)."""
    data = path.read_bytes()
    assert data.endswith(b"\r\n"), data[-100:]
    return [json.loads(line.decode("utf-8")) for line in data.split(b"\r\n")[:-1]]


class RecordTestCase(WineTestCase):
    def setUp(self):
        self.folder = SCRATCH / f"record-{self.id().rsplit('.', 1)[-1]}"
        self.folder.mkdir(parents=True, exist_ok=True)
        self.record = self.folder / "runs.jsonl"
        self.record.unlink(missing_ok=True)

    def run_recorded(self, tail: bytes, record=None, prefix=None, **settings):
        env = {"TZ": ZONE, "CHRONEX_RECORD": winpath(record or self.record), **settings}
        return run_chronex(tail, env=env, prefix=prefix)

    def assertAgrees(self, line: dict, result, command_line: str, name=b"CHRONEX"):
        """The record's line against the report and the exit code of the same run."""
        self.assertEqual(list(line), FIELDS)
        parts = report_pattern(name, b":").match(result.out)
        self.assertIsNotNone(parts, result.out[-300:])
        self.assertEqual(line["command_line"], command_line)
        self.assertEqual(line["status"], int(parts["status"]))
        self.assertEqual(line["exit_code"], int(parts["code"]))
        # The launcher's exit code reaches the test as a Unix exit status: its low 8 bits.
        self.assertEqual(line["exit_code"] & 0xFF, result.code)
        self.assertEqual(elapsed_text(datetime.timedelta(milliseconds=line["elapsed_ms"]), b":"),
                         parts["elapsed"])
        for field in ("start", "end"):
            shown = datetime.datetime.fromisoformat(line[field])
            self.assertEqual(shown.replace(tzinfo=None), moment(parts[field], b":"), field)
            # The offset in force then, by the zone's own rules.
            local = shown.replace(tzinfo=None).replace(tzinfo=zoneinfo.ZoneInfo(ZONE))
            self.assertEqual(shown.utcoffset(), local.utcoffset(), line[field])
        self.assertEqual(line["version"], "1.0.0.70")
        stderr_lines = result.err.decode("cp1252").split("\r\n")[:-1]
        self.assertEqual(line["messages"], stderr_lines)
        return parts


class RecordTest(RecordTestCase):
    def test_the_record_agrees_with_the_report(self):
        tail = emit_line("pattern:1000", "exit:3")
        result = self.run_recorded(tail)
        self.assertEqual((result.code, result.err), (0, b""))
        [line] = record_lines(self.record)
        parts = self.assertAgrees(line, result, tail.decode())
        self.assertEqual(parts["output"], emit_pattern(1000))
        self.assertEqual((line["output_bytes"], line["output_kept"]), (1000, 1000))
        self.assertEqual(line["messages"], [])

    def test_two_runs_two_lines(self):
        results = [self.run_recorded(b"echo one"), self.run_recorded(b"echo two & exit /b 5")]
        lines = record_lines(self.record)
        self.assertEqual(len(lines), 2)
        for line, result, command in zip(lines, results, ["echo one", "echo two & exit /b 5"]):
            self.assertAgrees(line, result, command)
        self.assertEqual([line["status"] for line in lines], [0, 5])
        self.assertLessEqual(lines[0]["end"][:23], lines[1]["start"][:23])

    def test_a_command_line_with_quotes_backslashes_and_characters_beyond_ansi(self):
        command = 'echo "a\\b" \u2603 & exit /b -2'
        run_unicode(chronex_line(b"").decode() + command,
                    env={"TZ": ZONE, "CHRONEX_RECORD": winpath(self.record)})
        [line] = record_lines(self.record)
        self.assertEqual(line["command_line"], command)
        self.assertEqual(line["status"], -2)

    def test_a_failed_start_is_recorded_with_its_message(self):
        result = self.run_recorded(b"echo hello", prefix=NO_CMD_PREFIX)
        self.assertEqual(result.code, 1, result.err)
        [line] = record_lines(self.record)
        self.assertAgrees(line, result, "echo hello")
        self.assertEqual((line["exit_code"], line["output_bytes"], line["output_kept"]), (1, 0, 0))
        self.assertRegex(line["messages"][0], r"\ACHRONEX: the command could not be started: "
                                              r"CreateProcessW failed with error 2: \S")

    def test_a_path_in_a_folder_named_beyond_ansi(self):
        folder = self.folder / "\u2603 \u65e5\u672c"
        folder.mkdir(exist_ok=True)
        record = folder / "r\u00e9cord.jsonl"
        result = self.run_recorded(b"echo hi", record=record)
        self.assertEqual((result.code, result.err), (0, b""))
        [line] = record_lines(record)
        self.assertAgrees(line, result, "echo hi")

    def test_a_path_that_cannot_be_opened_runs_nothing(self):
        marker = self.folder / "ran"
        missing = self.folder / "no such folder" / "runs.jsonl"
        result = self.run_recorded(emit_line("touch:" + winpath(marker)), record=missing)
        self.assertEqual(result.code, 1)
        self.assertEqual(result.out, b"")
        self.assertRegex(result.err, rb"\ACHRONEX: the record file " + winpath(missing).encode()
                         .replace(b"\\", b"\\\\") + rb" \(CHRONEX_RECORD\) could not be opened, so"
                         rb" the command was not run: error 3: " + ANY_MESSAGE + rb"\r\n\Z")
        self.assertFalse(marker.exists())
        self.assertFalse(missing.exists())

    def test_a_write_that_fails_after_the_report(self):
        # /dev/full opens as a file and refuses every write with a full disk.
        result = run_chronex(b"echo hi & exit /b 3", env={"CHRONEX_RECORD": "Z:\\dev\\full"})
        self.assertEqual(result.code, 2)
        parts = report_pattern(b"CHRONEX", b":").match(result.out)
        self.assertIsNotNone(parts, result.out)
        self.assertEqual((parts["output"], parts["status"], parts["code"]), (b"hi \r\n", b"3", b"0"))
        self.assertRegex(result.err, rb"\ACHRONEX: the run's record could not be written to "
                                     rb"Z:\\dev\\full: error 112: " + ANY_MESSAGE + rb"\r\n\Z")

    def test_four_runs_at_once_append_four_whole_lines(self):
        release = self.folder / "release"
        release.unlink(missing_ok=True)
        results = [None] * 4
        # Long lines, so that a write that was not one append would show as mixed bytes.
        tails = [emit_line("touch:" + winpath(self.folder / f"started{i}"),
                           "waitfor:" + winpath(release), f"pad:{str(i) * 2000}", f"exit:{i}")
                 for i in range(4)]

        def run(i):
            results[i] = self.run_recorded(tails[i])

        threads = [threading.Thread(target=run, args=(i,)) for i in range(4)]
        for thread in threads:
            thread.start()
        try:
            self.assertTrue(wait_for(lambda: all((self.folder / f"started{i}").exists()
                                                 for i in range(4))))
        finally:
            release.touch()
            for thread in threads:
                thread.join()
        lines = record_lines(self.record)
        self.assertEqual(sorted(line["status"] for line in lines), [0, 1, 2, 3])
        for line in lines:
            i = line["status"]
            self.assertAgrees(line, results[i], tails[i].decode())


class ExitWithStatusTest(RecordTestCase):
    def test_exit_b_3_ends_chronex_with_3(self):
        result = run_chronex(b"exit /b 3", env={"CHRONEX_EXIT": "status"})
        self.assertEqual((result.code, result.err), (3, b""))
        parts = report_pattern(b"CHRONEX", b":").match(result.out)
        self.assertIsNotNone(parts, result.out)
        self.assertEqual((parts["status"], parts["code"]), (b"3", b"3"))

    def test_with_a_record_the_record_shows_it_too(self):
        result = self.run_recorded(b"echo x & exit /b 3", CHRONEX_EXIT="STATUS")
        self.assertEqual(result.code, 3)
        [line] = record_lines(self.record)
        self.assertAgrees(line, result, "echo x & exit /b 3")
        self.assertEqual(line["exit_code"], 3)

    def test_the_tools_own_failure_keeps_its_code(self):
        result = run_chronex(b"exit /b 3", env={"CHRONEX_EXIT": "status"}, prefix=NO_CMD_PREFIX)
        self.assertEqual(result.code, 1)
        self.assertTrue(result.out.endswith(b"ERRORLEVEL = 0 [1]\r\n\r\n"), result.out[-100:])

    def test_a_wrong_value_runs_nothing(self):
        marker = self.folder / "ran"
        for value in ("stauts", "1", "status "):
            with self.subTest(value=value):
                result = self.run_recorded(emit_line("touch:" + winpath(marker)),
                                           CHRONEX_EXIT=value)
                self.assertEqual(result.code, 1)
                self.assertEqual(result.out, b"")
                self.assertBytes(result.err, b'CHRONEX: CHRONEX_EXIT is "' + value.encode()
                                 + b"\", so the command was not run: it takes \"status\" (end with"
                                 b" the command's status) or nothing\r\n", "stderr")
                self.assertFalse(marker.exists())
                self.assertFalse(self.record.exists())


class InterruptedRunTest(TaggedRunTestCase, RecordTestCase):
    def setUp(self):
        TaggedRunTestCase.setUp(self)
        RecordTestCase.setUp(self)

    def test_an_interrupted_run_is_recorded(self):
        tail = emit_line("out:" + b"before".hex(), "pad:" + self.tag.decode(),
                         "touch:" + winpath(self.started), "waitfor:" + winpath(self.release))
        self.launch(tail, "-ctrlc", "1", terminal=True,
                    env={"TZ": ZONE, "CHRONEX_RECORD": winpath(self.record)})
        self.assertTrue(wait_for(self.started.exists), "the command did not start")
        self.ctrl_c()
        code, out, err = self.finished()
        self.assertEqual(code, INTERRUPTED_CODE)
        [line] = record_lines(self.record)
        self.assertAgrees(line, Result(code & 0xFF, out, err), tail.decode())
        self.assertEqual((line["status"], line["exit_code"]), (INTERRUPTED, INTERRUPTED))
        self.assertEqual((line["output_bytes"], line["output_kept"]), (6, 6))
        self.assertEqual(line["messages"], ["CHRONEX: the run was interrupted by Ctrl+C: the command"
                                            " and the processes it started were ended"])


if __name__ == "__main__":
    unittest.main()
