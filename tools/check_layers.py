#!/usr/bin/env python3
"""Checks that the source folders form one stack.

A file may include headers of its own folder and of the folders below it. Folders on the
same level (input and names) may not include each other both ways. Under platform/, each
backend sees only platform/ itself and base/, never the other backend.

Usage: check_layers.py [ROOT]   (ROOT defaults to the tree this script lives in)
Prints every offending include and exits 1 when there is one.
"""
import pathlib
import re
import sys

# Higher levels may include lower ones.
LEVELS = {
    "base": 0,
    "platform": 1,
    "core": 2,
    "input": 3,
    "names": 3,
    "commands": 4,
    "shell": 5,
}
BACKENDS = ("platform/dos", "platform/posix")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path: str) -> str:
    return path.split("/", 1)[0]


def backend_of(path: str):
    for backend in BACKENDS:
        if path.startswith(backend + "/"):
            return backend
    return None


def check(root: pathlib.Path):
    problems = []
    sideways = {}  # (from folder, to folder) -> first include seen
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".cpp", ".h", ".S"):
            continue
        relative = source.relative_to(root).as_posix()
        folder = folder_of(relative)
        if folder not in LEVELS:
            continue
        for included in INCLUDE.findall(source.read_text(errors="replace")):
            target = folder_of(included)
            if target not in LEVELS:
                continue
            where = f"{relative}: #include \"{included}\""
            if LEVELS[target] > LEVELS[folder]:
                problems.append(f"{where} goes up the stack ({folder} is below {target})")
            elif LEVELS[target] == LEVELS[folder] and target != folder:
                sideways.setdefault((folder, target), where)
            source_backend, target_backend = backend_of(relative), backend_of(included)
            if target_backend and target_backend != source_backend:
                problems.append(f"{where} reaches into another backend")
    for (first, second), where in sorted(sideways.items()):
        if (second, first) in sideways and first < second:
            problems.append(f"{first} and {second} include each other: {where} and {sideways[(second, first)]}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"layers: every include in {root} goes down the stack")
    return 0


if __name__ == "__main__":
    sys.exit(main())
