#!/usr/bin/env python3
"""kov(1) formats without a warning of groff, on a plain and on a UTF-8 terminal, and reads
as written: the backslashes of DOS paths stay, and the sections a reader looks for are there.

    man_test.py

Ends with "N passed, N failed".
"""
import os
import re
import subprocess
import sys
from checks import report  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.path.join(ROOT, "docs", "kov.1")


def main():
    checks = []

    def check(what, condition):
        checks.append((what, bool(condition)))

    for device in ("ascii", "utf8", "latin1"):
        run = subprocess.run(["groff", "-man", "-ww", "-z", "-T" + device, PAGE], capture_output=True, text=True)
        check(f"no warnings for -T{device} {run.stderr.strip()!r}", run.returncode == 0 and not run.stderr)
    text = subprocess.run(["groff", "-man", "-T", "ascii", "-P", "-cbou", PAGE], capture_output=True,
                          text=True).stdout
    check("the example's c:\\etc keeps its backslash", "KOV$ define logical w c:\\etc\n" in text)
    check("C:\\HOME\\ANN keeps its backslashes", re.search(r"C:\\HOME\\ANN\s", text))
    environment = text.split("\nENVIRONMENT\n")[-1].split("\nFILES\n")[0]
    named = re.findall(r"^ {7}(\w+)(?:$| )", environment, re.M)
    check(f"ENVIRONMENT names COMSPEC, KOVDIR, PROMPT, NO_COLOR, TERM and PATH ({named})",
          {"COMSPEC", "KOVDIR", "PROMPT", "NO_COLOR", "TERM", "PATH"} <= set(named))
    check("a COPYRIGHT section names the MIT licence",
          "\nCOPYRIGHT\n" in text and "MIT" in text.split("\nCOPYRIGHT\n")[-1])

    return report(checks)


if __name__ == "__main__":
    sys.exit(main())
