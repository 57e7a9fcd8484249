#!/usr/bin/env python3
"""The host build under terminal resizes: kov runs in a tmux window that is made larger and
smaller at the prompt and while a child runs; kov keeps working, keeps its symbols and
passes the new size on to the child.

    host_resize_test.py --kov PATH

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

TIMEOUT_SECONDS = 10


class Window:
    """kov in a tmux window of its own; after kov the pane's shell writes its status to a file
    and a line "after kov" on the screen."""

    def __init__(self, kov, directory, columns=80, rows=25, env=()):
        self.socket = f"kov-{os.path.basename(directory)}"
        self.target = "kov"
        # The status goes through a file: tmux does not always learn it when the pane's
        # terminal closes before the process is reaped.
        self.status_file = os.path.join(directory, "status")
        settings = " ".join(env)
        command = (f"env -i TERM=xterm-256color COMSPEC=/bin/sh PATH={os.environ.get('PATH', '/usr/bin:/bin')} "
                   f"LANG=C.UTF-8 {settings} {kov}; echo $? > {self.status_file}; printf 'after kov\\n'; sleep 600")
        self.tmux("new-session", "-d", "-s", self.target, "-x", str(columns), "-y", str(rows), "-c", directory, command)
        self.tmux("set-option", "-t", self.target, "remain-on-exit", "on")
        self.tmux("set-option", "-t", self.target, "window-size", "manual")

    def tmux(self, *arguments):
        result = subprocess.run(["tmux", "-L", self.socket, *arguments], capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(arguments)}: {result.stderr.strip()}")
        return result.stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.target)

    def rows(self):
        return self.screen().split("\n")

    def wait_for(self, predicate, what, timeout=TIMEOUT_SECONDS):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if predicate(self.rows()):
                return True
            time.sleep(0.05)
        raise AssertionError(f"waited in vain for {what}\n{self.screen()}")

    def count(self, text):
        return sum(1 for row in self.rows() if row.rstrip() == text)

    def type(self, text):
        self.tmux("send-keys", "-t", self.target, "-l", text)
        self.tmux("send-keys", "-t", self.target, "Enter")

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", self.target, "-x", str(columns), "-y", str(rows))

    def status(self):
        try:
            with open(self.status_file) as handle:
                text = handle.read().strip()
        except OSError:
            return None
        return int(text) if text else None

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def prompt_count(rows):
    return sum(1 for row in rows if row.startswith("KOV$"))


def run(kov):
    directory = tempfile.mkdtemp(prefix="kov-resize-")
    shutil.copy(kov, os.path.join(directory, "kov"))
    window = Window(os.path.join(directory, "kov"), directory)
    try:
        window.wait_for(lambda rows: any(r.startswith("KOV-I-Start") for r in rows), "the banner")
        window.wait_for(lambda rows: prompt_count(rows) == 1, "the first prompt")
        window.type('define symbol keep "OLD"')
        window.wait_for(lambda rows: any(r.startswith("KOV-I-ADDSYM, Symbol: KEEP (OLD)") for r in rows), "DEFINE")

        # At the prompt: larger, smaller, and back, then a command.
        for columns, rows in ((100, 30), (60, 20), (80, 25)):
            window.resize(columns, rows)
            time.sleep(0.3)
        window.type("say 'keep' at the prompt")
        window.wait_for(lambda rows: any(r.rstrip() == "OLD at the prompt" for r in rows), "SAY after resizes at the prompt")

        # While a child runs: the child sees the new size, and kov goes on after it.
        window.type("sleep 1; stty size")
        time.sleep(0.3)
        window.resize(70, 20)
        window.wait_for(lambda rows: any(r.rstrip() == "20 70" for r in rows), "the child's new size")

        def after_child(rows):
            size = [i for i, r in enumerate(rows) if r.rstrip() == "20 70"]
            return size and any(r.startswith("KOV$") for r in rows[size[0] + 1:])

        window.wait_for(after_child, "the prompt after the child")
        # What the screen showed before the child is still there, above the child's output.
        rows = window.rows()
        order = [next((i for i, r in enumerate(rows) if r.rstrip() == text), None)
                 for text in ('KOV$define symbol keep "OLD"', "KOV$sleep 1; stty size", "20 70")]
        if None in order or order != sorted(order):
            raise AssertionError(f"the screen before the child is lost after a resize while it ran\n{window.screen()}")
        window.type("say 'keep' after the child")
        window.wait_for(lambda rows: any(r.rstrip() == "OLD after the child" for r in rows), "SAY after the child")
        window.resize(80, 25)
        time.sleep(0.3)
        window.type("show symbol keep")
        window.wait_for(lambda rows: any(r.rstrip() == 'Symbol: KEEP = "OLD"' for r in rows), "SHOW SYMBOL")
        errors = [row for row in window.rows() if "EXTCMD" in row or "KOV-E-CNF" in row]
        if errors:
            raise AssertionError(f"unexpected reports: {errors}\n{window.screen()}")

        window.type("exit")
        window.wait_for(lambda rows: window.status() is not None, "kov to end")
        if window.status() != 0:
            raise AssertionError(f"kov ended with status {window.status()}\n{window.screen()}")
        return []
    except AssertionError as failure:
        return [str(failure)]
    finally:
        window.close()
        shutil.rmtree(directory, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kov", required=True)
    args = parser.parse_args()
    if not shutil.which("tmux"):
        print("FAIL host resize: tmux is not installed (make test installs it)")
        return 1
    failures = run(os.path.abspath(args.kov))
    for failure in failures:
        print(f"FAIL host resize\n{failure}")
    if not failures:
        print("PASS host resize")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
