#!/usr/bin/env python3
"""KOVHIST on the host, in tmux: two sessions append to one file at once and every line is
kept whole; a read-only file gives one warning and the session goes on; a damaged file fills
the history with the lines a command line can hold.

    host_history_file_test.py --kov PATH

Exit status 0 when every check holds; each failure is printed with the screen.  Needs tmux
(a server of its own on a private socket, ended afterwards).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 20
LINES = 150  # lines each of the two sessions types


class Window:
    def __init__(self, socket, name, kov, directory, env, as_user=()):
        self.socket, self.name = socket, name
        self.status_file = os.path.join(directory, f"status-{name}")
        settings = " ".join(env)
        runner = " ".join(as_user)
        command = (f"env -i TERM=xterm-256color COMSPEC=/bin/sh PATH=/usr/bin:/bin LANG=C.UTF-8 {settings} "
                   f"{runner} {kov}; echo $? > {self.status_file}; sleep 600")
        self.tmux("new-session", "-d", "-s", name, "-x", "80", "-y", "25", "-c", directory, command)

    def tmux(self, *arguments):
        result = subprocess.run(["tmux", "-L", self.socket, *arguments], capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(arguments)}: {result.stderr.strip()}")
        return result.stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.name)

    def type(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)

    def key(self, *names):
        self.tmux("send-keys", "-t", self.name, *names)

    def wait_for(self, text):
        deadline = time.time() + TIMEOUT_SECONDS
        while time.time() < deadline:
            if text in self.screen():
                return True
            time.sleep(0.05)
        return False

    def wait_for_end(self):
        deadline = time.time() + TIMEOUT_SECONDS
        while time.time() < deadline:
            if os.path.exists(self.status_file) and open(self.status_file).read().strip():
                return open(self.status_file).read().strip()
            time.sleep(0.05)
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kov", required=True)
    kov = os.path.abspath(parser.parse_args().kov)
    failures = []

    def check(condition, what, window=None):
        if not condition:
            failures.append(what + ("\n" + window.screen() if window else ""))

    work = tempfile.mkdtemp(prefix="kov-hist-")
    os.chmod(work, 0o755)
    socket = f"kov-{os.path.basename(work)}"
    try:
        # Two sessions at once: every line is in the file, whole, in each session's order.
        shared = os.path.join(work, "shared")
        windows = [Window(socket, name, kov, work, [f"KOVHIST={shared}"]) for name in ("a", "b")]
        for window in windows:
            check(window.wait_for("KOV$"), "a session did not start", window)
        for chunk in range(0, LINES, 10):
            for window in windows:
                window.type("".join(f"say {window.name}{n}\r" for n in range(chunk, chunk + 10)))
        for window in windows:
            check(window.wait_for(f"{window.name}{LINES - 1}\n"), "a session did not take its lines", window)
            window.type("exit\r")
            check(window.wait_for_end() == "0", "a session did not end with 0", window)
        with open(shared, "rb") as handle:
            lines = handle.read().decode().split("\n")
        check(lines[-1] == "", "the file does not end with a line end")
        lines = lines[:-1]
        check(len(lines) == 2 * LINES + 2, f"{len(lines)} lines in the shared file, {2 * LINES + 2} typed")
        for name in ("a", "b"):
            own = [line for line in lines if line.startswith(f"say {name}")]
            check(own == [f"say {name}{n}" for n in range(LINES)], f"session {name}'s lines are not all there in order")
        check(all(line == "exit" or line.startswith("say a") or line.startswith("say b") for line in lines),
              "a line in the shared file is torn")

        # A file that cannot be written: its lines are used, one warning, the session goes on.
        readonly = os.path.join(work, "readonly")
        with open(readonly, "w") as handle:
            handle.write("say from the file\n")
        os.chmod(readonly, 0o444)
        as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.geteuid() == 0 else []
        window = Window(socket, "r", kov, work, [f"KOVHIST={readonly}"], as_user)
        check(window.wait_for("KOV$"), "the session with a read-only file did not start", window)
        window.key("Up")
        window.type("\r")
        check(window.wait_for("\nfrom the file"), "the read-only file's line was not brought back", window)
        window.type("say again\r")
        check(window.wait_for("\nagain"), "the session did not go on", window)
        window.type("exit\r")
        window.wait_for_end()
        screen = window.screen()
        check(screen.count("KOV-W-HISTFILE") == 1, "not exactly one warning for a read-only file", window)
        check("KOV-W-HISTFILE, History file " + readonly in screen and "cannot be written" in screen,
              "the warning does not name the file and why", window)
        with open(readonly) as handle:
            check(handle.read() == "say from the file\n", "the read-only file changed")

        # A damaged file: binary bytes, a line too long, bytes that are not UTF-8; the lines
        # a command line can hold fill the history, in UTF-8.
        damaged = os.path.join(work, "damaged")
        with open(damaged, "wb") as handle:
            handle.write(b"say first\n\x00\x01\x02\xff\xfe binary\n" + b"say " + b"x" * 90 + b"\n"
                         + b"say \xff\xfe\n" + "say café\n".encode() + "say 日本\n".encode())
        window = Window(socket, "d", kov, work, [f"KOVHIST={damaged}"])
        check(window.wait_for("KOV$"), "the session with a damaged file did not start", window)
        window.key("Up")
        check(window.wait_for("KOV$say café"), "Up did not bring the newest line it can hold", window)
        window.key("Up")
        check(window.wait_for("KOV$say first"), "Up did not pass over the damaged lines", window)
        window.type("\rexit\r")
        check(window.wait_for_end() == "0", "the session with a damaged file did not end with 0", window)
        check("KOV-W-HISTFILE" not in window.screen(), "a damaged file gave a warning", window)
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    print(f"{'passed' if not failures else 'failed'}: host history file")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
