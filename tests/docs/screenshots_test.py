#!/usr/bin/env python3
"""`make screenshots` writes the same pictures on every run: two shots of the same scripted
session, with the time moved on between them, are the same bytes and show the pinned date.

    screenshots_test.py [--build-dir build/dos]

Ends with "N passed, N failed".
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import render_dump  # noqa: E402
import screenshots  # noqa: E402
from checks import report  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "dos"))
    args = parser.parse_args()
    checks = []

    def check(what, condition):
        checks.append((what, bool(condition)))

    try:
        glyphs = render_dump.load_font()
        path = os.path.join(ROOT, "docs", "screenshots", "startup.scn")
        first, failures, frame = screenshots.shoot(path, args.build_dir, glyphs)
        check(f"the first shot is taken ({failures})", first)
        banner = bytes(frame[0:160:2]).decode("cp437") if frame else ""
        check("its banner shows the pinned date", screenshots.PINNED in banner)
        # A second later on the host's clock; the pinned session does not see it.
        time.sleep(1.1)
        second, failures, _ = screenshots.shoot(path, args.build_dir, glyphs)
        check(f"the second shot is taken ({failures})", second)
        check("both shots are the same bytes", first and first == second)
    except Exception as error:  # a run that could not be made fails, with its reason
        checks.append((f"{type(error).__name__}: {error}", False))

    return report(checks)


if __name__ == "__main__":
    sys.exit(main())
