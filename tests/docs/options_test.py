#!/usr/bin/env python3
"""kov --help and kov --version, alone, answer and end with status 0, in a pseudo-terminal
as a user would type them, without touching the screen; any other argument is ignored and
a session starts as without one.  The version is the one the banner shows.

    options_test.py [build/host/kov]

Ends with "N passed, N failed".
"""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
from checks import report  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run_in_terminal(program, arguments, home, keys=b"", term="xterm", seconds=10):
    """Runs kov on a new pseudo-terminal; once it shows its prompt the keys are typed.
    Returns its status (None when it did not end) and everything it wrote."""
    master, slave = os.openpty()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "COMSPEC": "/bin/sh", "TERM": term}
    child = subprocess.Popen([program] + arguments, stdin=slave, stdout=slave, stderr=slave, env=env,
                             cwd=home, start_new_session=True)
    os.close(slave)
    output, typed, deadline = b"", False, time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:  # the terminal closed: kov has ended
                break
            if not data:
                break
            output += data
        if keys and not typed and b"KOV$" in output:
            os.write(master, keys)
            typed = True
        if child.poll() is not None and not ready:
            break
    try:
        status = child.wait(timeout=max(0.1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
        status = None
    os.close(master)
    return status, output.decode("utf-8", "replace")


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "host", "kov")
    home = tempfile.mkdtemp(prefix="kov-options-")
    checks = []

    def check(what, condition):
        checks.append((what, bool(condition)))

    try:
        status, text = run_in_terminal(program, ["--help"], home)
        check("--help ends with status 0", status == 0)
        check("--help shows the usage", text.startswith("Usage: kov\r\n") and "COMSPEC" in text and "kov(1)" in text)
        check("--help leaves the screen alone", "\x1b" not in text and "KOV-I-Start" not in text)
        status, text = run_in_terminal(program, ["--version"], home)
        check("--version ends with status 0", status == 0)
        check("--version leaves the screen alone", "\x1b" not in text and "KOV-I-Start" not in text)
        version = re.match(r"kov (V\S+)\r\n", text)
        check("--version shows the version", version)

        # A session: the banner, the prompt, EXIT; a plain terminal keeps the text readable.
        for arguments in (["--help", "--version"], ["--version", "x"], ["-h"], ["--Help"], ["/?"]):
            status, text = run_in_terminal(program, arguments, home, keys=b"exit\r", term="dumb")
            started = re.search(r"KOV-I-Start, KOV \((V\S+)\) ", text)
            check(f"{' '.join(arguments)} is ignored: a session runs and ends with EXIT",
                  status == 0 and started and "KOV-I-Alldone" in text and "Usage" not in text)
            check(f"the banner's version is --version's ({arguments})",
                  version and started and started.group(1) == version.group(1))
    except Exception as error:  # a run that could not be made fails, with its reason
        checks.append((f"{type(error).__name__}: {error}", False))
    finally:
        shutil.rmtree(home, ignore_errors=True)

    return report(checks)


if __name__ == "__main__":
    sys.exit(main())
