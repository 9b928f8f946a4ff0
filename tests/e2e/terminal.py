"""A terminal for the end-to-end tests, as a person sees it: a tmux session of its own (a server
on a private socket, no user configuration) with one pane of a fixed size running one command,
its screen read with capture-pane, and every byte the pane received recorded (pipe-pane), so that
a test can tell what was shown and later taken back from what was never written at all. Under
Wine a console program in the pane gets a console on the terminal. The end-to-end fixture
(harness.TaggedRunTestCase, launch with terminal=True) runs chronex in one.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

TMUX = shutil.which("tmux")


class Terminal:
    """A pane of width x height running `command` (a list of arguments) with the environment
    `env`. The command starts only once the pane's bytes are being recorded."""

    def __init__(self, command, env, width=120, height=30, cwd=None):
        if TMUX is None:
            raise RuntimeError("tmux is not installed (tools/setup installs it)")
        # A short folder of its own: a socket's path is limited to about 100 bytes.
        self.folder = Path(tempfile.mkdtemp(prefix="chronex-tmux-"))
        self.socket = self.folder / "socket"
        self.log = self.folder / "received"
        go = self.folder / "go"
        # The server keeps the environment it starts with, so the pane's command sets its own:
        # Wine's and the tests' variables, and whatever the caller added.
        assignments = [f"{key}={value}" for key, value in env.items()
                       if key.startswith(("CHRONEX_", "WINE", "PATH", "HOME", "USER"))
                       or os.environ.get(key) != value]
        # Ctrl+C in the pane reaches its shell too: the shell goes on to keep the pane (a trap,
        # not an ignored signal, which the command would inherit).
        # The command's end leaves the pane as it is: nothing else writes to it afterwards.
        # From a file: the command's arguments stay off the command lines of tmux and the shell,
        # which a test may search for the processes of its run.
        script = self.folder / "pane.sh"
        status = shlex.quote(str(self.folder / "status"))
        script.write_text(
            f"trap : INT; while [ ! -e {shlex.quote(str(go))} ]; do sleep 0.02; done; "
            f"env {' '.join(map(shlex.quote, assignments))} "
            f"{' '.join(map(shlex.quote, map(str, command)))}; "
            f"echo $? > {status}.part && mv {status}.part {status}; exec sleep 600\n")
        where = ["-c", str(cwd)] if cwd is not None else []
        self._tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                   *where, f"sh {shlex.quote(str(script))}", env=env)
        self._tmux("pipe-pane", "-o", f"cat >> {shlex.quote(str(self.log))}")
        go.touch()

    def _tmux(self, *args, env=None) -> str:
        completed = subprocess.run([TMUX, "-S", str(self.socket), *args], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, check=True)
        return completed.stdout.decode("utf-8", "replace")

    def screen(self) -> list:
        """The pane's rows as shown (tmux leaves out the blanks at the end of a row)."""
        return self._tmux("capture-pane", "-p").split("\n")[:-1]

    def screen_text(self) -> str:
        """The rows, each ended with a line end, the empty rows at the bottom left out."""
        rows = self.screen()
        while rows and rows[-1] == "":
            rows.pop()
        return "".join(row + "\n" for row in rows)

    def received(self) -> bytes:
        """Every byte written to the pane so far."""
        return self.log.read_bytes() if self.log.exists() else b""

    def exit_status(self):
        """The command's exit status as the shell saw it (8 bits), or None while it runs."""
        status = self.folder / "status"
        return int(status.read_text()) if status.exists() else None

    def ctrl_c(self):
        self._tmux("send-keys", "C-c")

    def wait_for_screen(self, condition, timeout):
        """Reads the screen until condition(screen text) holds; that text, or None when the time
        is up."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            text = self.screen_text()
            if condition(text):
                return text
            time.sleep(0.05)
        return None

    def close(self):
        subprocess.run([TMUX, "-S", str(self.socket), "kill-server"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.folder, ignore_errors=True)
