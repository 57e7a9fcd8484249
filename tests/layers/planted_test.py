#!/usr/bin/env python3
"""The layer check on a copy of the tree, with one bad include planted for each case."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "tools" / "check_layers.py"
FOLDERS = ("base", "platform", "core", "input", "names", "commands", "shell")

# (what is planted: file -> included header, the text the report must hold)
CASES = [
    ({"core/messages.cpp": "shell/main_loop.h"}, "goes up the stack (core is below shell)"),
    ({"base/text.cpp": "platform/platform.h"}, "goes up the stack (base is below platform)"),
    ({"input/editor.cpp": "commands/small.h"}, "goes up the stack (input is below commands)"),
    ({"input/history.cpp": "names/name_table.h", "names/translate.cpp": "input/history.h"},
     "input and names include each other"),
    ({"platform/dos/console.cpp": "platform/posix/host.h"}, "reaches into another backend"),
]


def run_check(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def main():
    failures = 0
    clean = run_check(ROOT)
    if clean.returncode != 0:
        print("the tree itself fails the check:\n" + clean.stdout)
        failures += 1
    for planted, expected in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            copy = pathlib.Path(scratch)
            for folder in FOLDERS:
                shutil.copytree(ROOT / folder, copy / folder)
            for source, header in planted.items():
                path = copy / source
                path.write_text(f'#include "{header}"\n' + path.read_text())
            result = run_check(copy)
            if result.returncode == 0 or expected not in result.stdout:
                print(f"planted {planted}: expected a failure saying '{expected}', got "
                      f"exit {result.returncode}:\n{result.stdout}")
                failures += 1
    print(f"{len(CASES) + 1 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
