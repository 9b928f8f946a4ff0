"""The end-to-end driver: runs chronex.exe (and the tests' own Windows programs) under Wine and
gives back exact stdout bytes, stderr bytes and the exit code.

Every test module imports this; CTest runs each module as one test, with CHRONEX_BUILD_DIR set to
the Windows build tree. Wine always runs through tools/wine-run, which keeps the tree's private
prefix and starts the wineserver away from the tests' pipes.

Each test process has a scratch folder of its own (SCRATCH, under the build tree's scratch), made
when this module is imported and removed when the process ends: modules run at the same time
(ctest -j) never meet in it, a module run alone finds it there, and a run leaves nothing behind.
What tools/test should show of a passing run (a retried start, a skipped test), which CTest hides,
goes into NOTES as well.
"""

import atexit
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import uuid
from dataclasses import dataclass
from pathlib import Path

from terminal import Terminal

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("CHRONEX_BUILD_DIR", ROOT / "build" / "win32")).resolve()
WINE_RUN = ROOT / "tools" / "wine-run"
# The tests' prefix is 64-bit: chronex, a 32-bit program, runs there under WoW64, as on the
# Windows that users have. PREFIX32 is a 32-bit one, for what differs on 32-bit Windows.
PREFIX = BUILD / "wineprefix"
PREFIX32 = BUILD / "wineprefix32"
CHRONEX = BUILD / "chronex.exe"
LAUNCH = BUILD / "launch.exe"
RUNCAPTURE = BUILD / "runcapture.exe"
EMIT = BUILD / "emit.exe"
SCRATCH = BUILD / "scratch" / f"run-{os.getpid()}"
SCRATCH.mkdir(parents=True, exist_ok=True)
atexit.register(shutil.rmtree, SCRATCH, ignore_errors=True)
# Lines for tools/test's summary, one a line, appended by every test process.
NOTES = BUILD / "harness-notes.log"

# The exit code of a program ended at Ctrl+C, 0xC000013A: as the launcher's code file gives it,
# and as the report's ERRORLEVEL line shows it (signed).
INTERRUPTED_CODE = 0xC000013A
INTERRUPTED = INTERRUPTED_CODE - (1 << 32)

DEFAULT_LOCALE = "en_US.UTF-8"
DEFAULT_TIMEOUT = 60


@dataclass
class Result:
    code: int
    out: bytes
    err: bytes


def winpath(path) -> str:
    """The path as a Wine program sees it: the Linux file system is drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def wine_env(locale=DEFAULT_LOCALE, prefix=PREFIX, extra=None):
    env = dict(os.environ)
    env["CHRONEX_WINEPREFIX"] = str(prefix)
    env["CHRONEX_LOCALE"] = locale  # tools/wine-run hands it to Wine as LC_ALL
    # The kind of prefix tools/wine-run makes, should the prefix not be there yet.
    env["CHRONEX_WINEARCH"] = "win32" if Path(prefix) == PREFIX32 else "win64"
    env.pop("LC_ALL", None)
    env.pop("LANG", None)
    env.pop("LANGUAGE", None)
    if extra:
        env.update(extra)
    return env


def init_prefix(prefix=PREFIX):
    """Makes the prefix when it is not there yet (PREFIX32 32-bit, any other 64-bit) and starts
    its server."""
    env = dict(os.environ, CHRONEX_WINEARCH="win32" if prefix == PREFIX32 else "win64")
    subprocess.run([str(WINE_RUN), "--prefix", str(prefix), "--init"], check=True,
                   stdin=subprocess.DEVNULL, env=env)


def prefix_for(locale) -> Path:
    """The prefix that programs under this locale run in. Wine keeps the user's locale settings
    in the prefix's registry and rewrites them whenever a program starts under another locale, so
    two programs under different locales in one prefix at the same time can read each other's
    settings. Each locale but the default one gets a copy of the prefix of its own."""
    if locale == DEFAULT_LOCALE:
        return PREFIX
    prefix = BUILD / f"wineprefix-{locale.split('.')[0]}"
    with open(str(prefix) + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (prefix / "system.reg").exists():
            init_prefix(PREFIX)
            copy_prefix(PREFIX, prefix)
    init_prefix(prefix)
    return prefix


def copy_prefix(source: Path, target: Path, tries=5):
    """Copies a prefix that programs of other tests may be running in: Wine makes and removes
    files of its own in it meanwhile (drive_c/windows/*.tmp), and a copy that meets one as it
    goes fails. Such a copy is made again, a few times. The folder it goes into is made first: a
    test run alone may be the first to use it."""
    target.parent.mkdir(parents=True, exist_ok=True)
    for _ in range(tries):
        shutil.rmtree(target, ignore_errors=True)
        done = subprocess.run(["cp", "-a", str(source), str(target)], stderr=subprocess.PIPE)
        if done.returncode == 0:
            return
    raise RuntimeError(f"copying {source} failed {tries} times: {done.stderr.decode()}")


# Wine's CreateProcessW fails now and then with error 1359 (an internal error) when a 32-bit
# process starts the 64-bit interpreter while other programs start too: a fault of the platform,
# seen about once in a few hundred runs and never twice in a row. A run whose start failed so is
# made once more, and the retry is logged; a second failure stands.
PLATFORM_START_FAILURE = b"failed with error 1359: "


def interpreter_missed_program(output: bytes) -> bool:
    """Whether the output holds Wine's interpreter saying that it cannot recognize a line that
    starts with one of the tests' own programs. They always exist: the interpreter's own start of
    the program failed (a fault of the platform, like error 1359 above, whose number the
    interpreter does not show), the command never ran, and chronex, which ran the interpreter as
    asked, reports that run faithfully, with exit code 0."""
    return b"Can't recognize '" + winpath(BUILD).encode() + b"\\" in output


def note(line: str):
    """Adds a line to NOTES, for tools/test's summary (one write: lines of processes running at
    the same time do not mix)."""
    with open(NOTES, "a", encoding="utf-8") as notes:
        notes.write(line.replace("\n", " ") + "\n")


def log_retry(what: str, why="error 1359"):
    """Notes a run made again because Wine failed to start a program in it: the command (error
    1359, as chronex reports it) or, inside the interpreter, one of the tests' programs."""
    print(f"harness: in {what} Wine failed to start a program ({why}); running it again",
          file=sys.stderr, flush=True)
    note(f"retried after a start that Wine failed ({why}): {what}")


def input_position(stdin):
    """Where an open input file stands (a test may hand one over read to its end), or None."""
    try:
        return stdin.tell() if hasattr(stdin, "tell") else None
    except OSError:  # a pipe or a device
        return None


def rewind(stdin=None, position=None, *outputs):
    """Puts an open input file back where it stood before the first run and empties the open
    output files, for a second run."""
    if position is not None:
        stdin.seek(position)
    for f in outputs:
        if hasattr(f, "truncate"):
            try:
                f.seek(0)
                f.truncate()
            except OSError:  # a device (/dev/full) has nothing to empty
                pass


def output_start(out: bytes, stdout) -> bytes:
    """The first bytes of a run's standard output: from the pipe, or from the start of the open
    file it went to, when that can be read (the file's position stays)."""
    if stdout is None:
        return out[:65536]
    try:
        position = stdout.tell()
    except (AttributeError, OSError):  # a descriptor, a device
        return b""
    try:
        stdout.seek(0)
        return stdout.read(65536)
    except OSError:  # a file opened to write only
        return b""
    finally:
        stdout.seek(position)


def run_wine(program, args=(), *, stdin=b"", stdout=None, stderr=None, locale=DEFAULT_LOCALE,
             prefix=None, timeout=DEFAULT_TIMEOUT, cwd=None, env=None) -> Result:
    """Runs a Windows program with `wine program args` (Wine quotes the arguments by its own
    rules). stdin is bytes or an open file; stdout and stderr, when given, are open files that
    receive the program's standard output and standard error instead of a pipe. A run in which
    chronex reports Wine's error 1359 for the start of the command, or whose output shows the
    interpreter failing to start one of the tests' programs, is made once more."""
    prefix = prefix if prefix is not None else prefix_for(locale)
    command = [str(WINE_RUN), "--prefix", str(prefix), str(program), *map(str, args)]
    stdin_bytes = stdin if isinstance(stdin, (bytes, bytearray)) else None
    position = input_position(stdin)
    for attempt in (1, 2):
        completed = subprocess.run(
            command, input=stdin_bytes, stdin=None if stdin_bytes is not None else stdin,
            stdout=stdout if stdout is not None else subprocess.PIPE,
            stderr=stderr if stderr is not None else subprocess.PIPE,
            timeout=timeout, cwd=cwd, env=wine_env(locale, prefix, env))
        result = Result(completed.returncode, completed.stdout or b"", completed.stderr or b"")
        failed_start = result.code == 1 and PLATFORM_START_FAILURE in result.err
        missed = interpreter_missed_program(output_start(result.out, stdout))
        if attempt == 2 or not (failed_start or missed):
            return result
        log_retry(f"{Path(str(program)).name} {' '.join(map(str, args))}",
                  "error 1359" if failed_start else "in the interpreter")
        rewind(stdin, position, stdout, stderr)
    return result


def run_raw(command_line: bytes, *, app=None, launcher_args=(), **kwargs) -> Result:
    """Runs a program with exactly this Windows command line, through the tests' launcher.
    command_line holds the whole line, program name included, as ANSI bytes."""
    SCRATCH.mkdir(parents=True, exist_ok=True)
    with tempfile.NamedTemporaryFile(dir=SCRATCH, suffix=".cmdline", delete=False) as f:
        f.write(command_line)
        cmdfile = f.name
    try:
        args = ["-cmdfile", winpath(cmdfile), *launcher_args]
        if app is not None:
            args += ["-app", app]
        return run_wine(LAUNCH, args, **kwargs)
    finally:
        os.unlink(cmdfile)


def run_unicode(command_line: str, *, launcher_args=(), **kwargs) -> Result:
    """Runs a program with exactly this command line, handed over as UTF-16 (CreateProcessW), so
    that it may hold any character, whether the ANSI code page has it or not."""
    return run_raw(command_line.encode("utf-8"), launcher_args=["-utf8", "1", *launcher_args],
                   **kwargs)


def run_on_console(command_line: bytes, *, console_code_page=None, locale=DEFAULT_LOCALE,
                   timeout=DEFAULT_TIMEOUT, launcher_args=(), stderr_too=False, cwd=None,
                   env=None) -> Result:
    """Runs a program with this exact command line from a launcher that has a console: at a
    terminal of its own (terminal.Terminal), the launcher sets the console's output code page (when
    one is given) and starts the program with its standard output redirected to a file, and its
    standard error too with stderr_too. code is the program's whole exit code, out that file's
    bytes; what else the program writes goes to the terminal and is not kept. launcher_args go to
    the launcher (["-utf8", "1"] for a command line given in UTF-8); env adds to the environment.
    A start that Wine's error 1359 failed is made once more."""
    for attempt in (1, 2):
        with tempfile.TemporaryDirectory(dir=SCRATCH) as folder:
            cmdfile, outfile, codefile = (Path(folder) / name for name in ("line", "out", "code"))
            cmdfile.write_bytes(command_line)
            args = [WINE_RUN, "--prefix", prefix_for(locale), LAUNCH, "-cmdfile", winpath(cmdfile),
                    "-stdout", winpath(outfile), "-codefile", winpath(codefile), *launcher_args]
            if stderr_too:
                args += ["-stderr", winpath(outfile)]
            if console_code_page is not None:
                args += ["-conscp", str(console_code_page)]
            terminal = Terminal(args, wine_env(locale, extra=env), cwd=cwd)
            try:
                if wait_for(lambda: terminal.exit_status() is not None, timeout) is False:
                    raise TimeoutError(f"no end after {timeout} s: {terminal.screen_text()!r}")
                shown = terminal.received()
            finally:
                terminal.close()
            if codefile.exists():
                return Result(int(codefile.read_bytes()), outfile.read_bytes(), b"")
        if attempt == 2 or b"error 1359" not in shown:
            raise RuntimeError(f"the launcher failed: {shown!r}")
        log_retry(f"the launcher on a console, {command_line!r},")
    raise AssertionError("not reached")


def chronex_line(tail: bytes, exe=CHRONEX) -> bytes:
    """The command line of chronex started by its quoted path, followed by a blank and tail."""
    return b'"' + winpath(exe).encode() + b'" ' + tail


def chronex_line_with_temp(folder: str, tail: bytes, exe=CHRONEX) -> bytes:
    """The command line of chronex started by the interpreter with %TEMP% and %TMP% set to the
    folder (Wine takes them from the prefix's registry, not from the Unix environment); the
    folder's name in the ANSI code page of the tests' locale (1252)."""
    name = folder.encode("cp1252")
    inner = b"set TEMP=" + name + b"&& set TMP=" + name + b"&& " + chronex_line(tail, exe)
    return b'C:\\windows\\system32\\cmd.exe /c "' + inner + b'"'


def run_chronex(tail: bytes, *, exe=CHRONEX, **kwargs) -> Result:
    """Runs chronex.exe with tail after its quoted path on its command line, exactly."""
    return run_raw(chronex_line(tail, exe), **kwargs)


def copy_program(name: str, source=CHRONEX) -> Path:
    """A copy of a program under another file name, in the process's scratch folder: modules run
    at the same time (ctest -j) and copy to the same names, and one must never overwrite a file
    that the other is running."""
    folder = SCRATCH / "copies"
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / name
    shutil.copyfile(source, target)
    return target


@dataclass
class Capture:
    """What runcapture.exe reports of one RunCommandCaptured call."""
    started: bool
    status: int
    error: int
    step: bytes
    message: bytes
    cut: bool
    kept: int
    discarded: int
    handles: int  # the handles the run left open
    output: bytes


def write_cmdfile(command_line: bytes) -> Path:
    """A file in the scratch folder holding the command line's bytes; the caller removes it."""
    SCRATCH.mkdir(parents=True, exist_ok=True)
    with tempfile.NamedTemporaryFile(dir=SCRATCH, suffix=".cmdline", delete=False) as f:
        f.write(command_line)
    return Path(f.name)


def run_capture(command_line: bytes, *, limit=None, status=None, exe=RUNCAPTURE, extra_args=(),
                **kwargs) -> Capture:
    """Runs command_line (ANSI bytes) through the real runner, in runcapture.exe, and gives back
    what the runner returned. limit is the capture limit, status the exit status held before the
    run, extra_args more of runcapture's options; the other keywords go to run_wine (stdin, prefix, cwd, timeout). runcapture's output
    goes through files: a process the command leaves behind then holds no pipe of ours."""
    cmdfile = write_cmdfile(command_line)
    try:
        args = ["-cmdfile", winpath(cmdfile), "-handles", "1"]
        if limit is not None:
            args += ["-limit", str(limit)]
        if status is not None:
            args += ["-status", str(status)]
        args += extra_args
        stdin = kwargs.get("stdin")
        position = input_position(stdin)
        for attempt in (1, 2):
            rewind(stdin, position)
            with tempfile.TemporaryFile(dir=SCRATCH) as out, \
                    tempfile.TemporaryFile(dir=SCRATCH) as err:
                result = run_wine(exe, args, stdout=out, stderr=err, **kwargs)
                out.seek(0)
                report = out.read()
                err.seek(0)
                errors = err.read()
            if result.code != 0:
                raise AssertionError(f"runcapture ended with {result.code}: {show(errors)}")
            header, _, output = report.partition(b"\r\n\r\n")
            fields = dict(line.split(b"=", 1) for line in header.split(b"\r\n"))
            if attempt == 2 or fields[b"started"] == b"1" or fields[b"error"] != b"1359":
                break
            log_retry(f"runcapture {command_line!r}")
    finally:
        os.unlink(cmdfile)
    return Capture(started=fields[b"started"] == b"1", status=int(fields[b"status"]),
                   error=int(fields[b"error"]), step=fields[b"step"],
                   message=fields[b"message"], cut=fields[b"cut"] == b"1",
                   kept=int(fields[b"kept"]), discarded=int(fields[b"discarded"]),
                   handles=int(fields[b"handles"]), output=output)


def emit_line(*actions: str) -> bytes:
    """The command line that runs emit.exe with these actions (see tests/e2e/emit.cpp)."""
    return " ".join([winpath(EMIT), *actions]).encode()


def emit_pattern_blocks(size: int):
    """The bytes emit.exe writes for pattern:size, one 65536-byte block at a time (the last one
    shorter), for output too large to hold whole."""
    x, tail = 1, bytearray()
    for _ in range(65536 - 4):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        tail.append(x >> 24)
    tail = bytes(tail)
    for number, at in enumerate(range(0, size, 65536)):
        yield (number.to_bytes(4, "little") + tail)[:size - at]


def emit_pattern(size: int) -> bytes:
    """The bytes emit.exe writes for pattern:size."""
    return b"".join(emit_pattern_blocks(size))


def interpreter_folder(prefix=PREFIX) -> Path:
    """The folder whose cmd.exe chronex runs: system32, in a 64-bit prefix the 64-bit folder
    (which a 32-bit program reaches as Sysnative), in a 32-bit one the only system folder."""
    return Path(prefix) / "drive_c" / "windows" / "system32"


def prefer_native_cmd(prefix: Path):
    """Makes Wine run the file that stands as cmd.exe in a scratch prefix (a stand-in, or none at
    all): by default it runs its built-in interpreter for that path whatever file lies there."""
    result = run_wine("reg", ["add", "HKCU\\Software\\Wine\\DllOverrides", "/v", "cmd.exe",
                              "/d", "native", "/f"], prefix=prefix)
    if result.code != 0:
        raise RuntimeError(f"reg add failed: {result.err!r}")


def system_folder(prefix=PREFIX) -> Path:
    """The folder a 32-bit program of the prefix gets from GetSystemDirectoryW: syswow64 in a
    64-bit prefix, system32 in a 32-bit one."""
    windows = Path(prefix) / "drive_c" / "windows"
    wow = windows / "syswow64"
    return wow if wow.is_dir() else windows / "system32"


def make_scratch_prefix(prefix: Path, source=PREFIX) -> Path:
    """A fresh copy of a test prefix (PREFIX or PREFIX32) at prefix, for tests that change the
    system in it (a stand-in or a missing cmd.exe). It has a wineserver of its own;
    remove_scratch_prefix ends that and removes the copy."""
    init_prefix(source)
    remove_scratch_prefix(prefix)
    prefix.parent.mkdir(parents=True, exist_ok=True)
    copy_prefix(source, prefix)
    init_prefix(prefix)
    return prefix


def remove_scratch_prefix(prefix: Path):
    if prefix.exists():
        subprocess.run(["wineserver", "-k"], env=wine_env(extra={"WINEPREFIX": str(prefix)}),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(prefix)
    for suffix in (".lock", ".log"):
        prefix.with_name(prefix.name + suffix).unlink(missing_ok=True)


def show(data: bytes) -> str:
    """Bytes for a failure message, with CR and LF visible."""
    return repr(data)


class WineTestCase(unittest.TestCase):
    """A test case whose prefix is ready before its first test runs. A test it skips is noted for
    tools/test's summary, with the reason."""

    @classmethod
    def setUpClass(cls):
        init_prefix()

    def run(self, result=None):
        skipped = len(result.skipped) if result is not None else 0
        outcome = super().run(result)
        for test, reason in (result.skipped[skipped:] if result is not None else []):
            note(f"skipped {test.id()}: {reason}")
        return outcome

    def assertBytes(self, actual: bytes, expected: bytes, what="output"):
        if actual != expected:
            self.fail(f"{what} differs:\n  expected {show(expected)}\n  actual   {show(actual)}")


def tagged_processes(tag: bytes):
    """The processes whose command line holds the tag (the test's own aside). Wine shows each
    process's Windows command line in /proc/PID/cmdline."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            if tag in (entry / "cmdline").read_bytes():
                found.append(entry.name)
        except OSError:
            pass  # ended meanwhile
    return found


def wait_for(condition, timeout=DEFAULT_TIMEOUT / 2):
    """Polls until the condition holds or the time is up; the condition's last value."""
    deadline = time.monotonic() + timeout
    while not (value := condition()) and time.monotonic() < deadline:
        time.sleep(0.05)
    return value


class TaggedRunTestCase(WineTestCase):
    """Runs of chronex that a test watches while they go on, the one way to run chronex at a
    terminal. Each test has:

    - self.folder, a scratch folder of its own, removed after the test;
    - self.tag, which names the folder and so is on the command line of every Wine process of a
      run (the launcher's arguments name the folder; a command can carry it with emit's pad:);
      every process that carries it is killed after the test, so a failed test leaves nothing
      running;
    - self.started, a file a command makes once it has started (emit's touch:);
    - self.release, a file the test makes once it has checked what it watched (self.release_run(),
      and always after the test): a command waits for it (emit's waitfor:) rather than sleeping
      through a window of time that a loaded machine can close.

    launch() starts chronex from the launcher; finished() waits for its end. With terminal=True
    the run is in a terminal of its own (terminal.Terminal, tmux): self.terminal shows its screen
    and self.ctrl_c() types Ctrl+C there."""

    def setUp(self):
        self.tag = f"run-{uuid.uuid4().hex}".encode()
        self.folder = SCRATCH / self.tag.decode()
        self.folder.mkdir(parents=True)
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.started = self.folder / "started"
        self.release = self.folder / "release"
        self.terminal = None

    def tearDown(self):
        self.release_run()
        for pid in tagged_processes(self.tag):
            try:
                os.kill(int(pid), 9)
            except OSError:
                pass

    def release_run(self):
        self.release.touch()

    def launch(self, tail: bytes, *launcher_args: str, exe=CHRONEX, prefix=None,
               locale=DEFAULT_LOCALE, env=None, terminal=False, stdout=True, stderr=True,
               width=120, height=30):
        """Starts exe with tail from the launcher, its standard output and error into the files
        self.folder/out and err (unless stdout or stderr is False: then that stream is the
        launcher's own, the terminal's), the whole exit code into self.folder/code. env adds to
        the environment. Without terminal, Wine runs with no console and the result is the
        process (subprocess.Popen); with it, Wine runs in a terminal of width x height, which is
        the result and self.terminal."""
        prefix = prefix if prefix is not None else prefix_for(locale)
        for name in ("code", "out", "err"):  # a run before this one's
            (self.folder / name).unlink(missing_ok=True)
        cmdfile = self.folder / "line.cmdline"
        cmdfile.write_bytes(chronex_line(tail, exe))
        args = [str(WINE_RUN), "--prefix", str(prefix), str(LAUNCH), "-cmdfile", winpath(cmdfile),
                "-codefile", winpath(self.folder / "code")]
        if stdout:
            args += ["-stdout", winpath(self.folder / "out")]
        if stderr:
            args += ["-stderr", winpath(self.folder / "err")]
        args += launcher_args
        if not terminal:
            return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, env=wine_env(locale, prefix, env))
        self.terminal = Terminal(args, wine_env(locale, prefix, env), width=width, height=height)
        self.addCleanup(self.terminal.close)
        return self.terminal

    def ctrl_c(self):
        """Ctrl+C typed at the run's terminal."""
        self.terminal.ctrl_c()

    def finished(self, run=None):
        """The launched run's exit code (all 32 bits), standard output and standard error (empty
        where the stream was not a file), once the launcher has ended."""
        code = self.folder / "code"
        if isinstance(run, subprocess.Popen):
            run.wait(timeout=DEFAULT_TIMEOUT)
        elif not wait_for(code.exists, DEFAULT_TIMEOUT):
            self.fail(f"the run did not end; the screen: {self.terminal.screen_text()!r}")
        self.assertTrue(code.exists(), "the launcher wrote no exit code")
        def read(name):
            path = self.folder / name
            return path.read_bytes() if path.exists() else b""
        return int(code.read_bytes()), read("out"), read("err")
