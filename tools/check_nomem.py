#!/usr/bin/env python3
"""Checks that exhausted memory is caught in one place.

An allocation the shell cannot go on without goes through the checked helpers of
core/messages (checked_text, checked_text_n, checked_text_concat, checked_alloc), which call
NOMEM_ABORT with the routine's name.  A test of a result followed by NOMEM_ABORT anywhere
else is a hand-written copy of them.

Usage: check_nomem.py [ROOT]   (ROOT defaults to the tree this script lives in)
Prints every such place and exits 1 when there is one.
"""
import pathlib
import re
import sys

FOLDERS = ("base", "platform", "core", "input", "names", "commands", "shell")
HELPERS = "core/messages.cpp"
# "if (!p) NOMEM_ABORT(", "if (!a || !b) NOMEM_ABORT(", "if (p == nullptr) {\n NOMEM_ABORT(".
HAND_WRITTEN = re.compile(r"\bif\s*\([^;{}]*(?:!(?!=)|==\s*nullptr|==\s*NULL)[^;{}]*\)\s*\{?\s*NOMEM_ABORT\s*\(")


def check(root: pathlib.Path):
    problems = []
    for folder in FOLDERS:
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in (".cpp", ".h"):
                continue
            relative = source.relative_to(root).as_posix()
            if relative == HELPERS:
                continue
            text = source.read_text(errors="replace")
            for match in HAND_WRITTEN.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{relative}:{line}: a hand-written NOMEM_ABORT check; use a checked helper")
    return problems


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1]
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
