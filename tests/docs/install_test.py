#!/usr/bin/env python3
"""`make install` of a build without the tests into a staging folder, then `make uninstall`.

    install_test.py

The build is a new one with KOV_TESTS=OFF, and GoogleTest is kept out of its reach, so it
must configure and build without it; only kov is built.  The install must hold kov
(stripped), kov(1), the manual, the sample KOVSETUP.DAT and the licence under PREFIX, and
the uninstall must leave no file behind.  Ends with "N passed, N failed".
"""
import os
import shutil
import subprocess
import sys
import tempfile
from checks import report  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PREFIX = "/usr"
INSTALLED = {
    "usr/bin/kov": None,
    "usr/share/man/man1/kov.1": "docs/kov.1",
    "usr/share/doc/kov/manual.md": "docs/manual.md",
    "usr/share/doc/kov/KOVSETUP.DAT": "docs/KOVSETUP.DAT",
    "usr/share/doc/kov/LICENSE": "LICENSE",
}


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(place, name), folder)
                  for place, _, names in os.walk(folder) for name in names)


def main():
    work = tempfile.mkdtemp(prefix="kov-install-")
    build, stage = os.path.join(work, "build"), os.path.join(work, "stage")
    checks = []

    def check(what, condition):
        checks.append((what, bool(condition)))

    # A make started from `make test` must not join that make's jobs.
    env = {key: value for key, value in os.environ.items() if key not in ("MAKEFLAGS", "MAKELEVEL", "MFLAGS")}
    # Two compilers at a time, so that the tests that run beside it keep their pace.
    common = [f"HOST_DIR={build}", f"DESTDIR={stage}", f"PREFIX={PREFIX}", "JOBS=2",
              "CMAKE_ARGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli"]
    try:
        run = subprocess.run(["make", "-C", ROOT, "--no-print-directory", "install"] + common,
                             capture_output=True, text=True, env=env, timeout=600)
        check("make install succeeds without GoogleTest", run.returncode == 0)
        if run.returncode:
            print(run.stdout[-3000:], run.stderr[-3000:])
        with open(os.path.join(build, "CMakeCache.txt")) as handle:
            check("the build has the tests off", "KOV_TESTS:BOOL=OFF" in handle.read())
        check("no tests and no fuzzers were built",
              not any(os.path.exists(os.path.join(build, name))
                      for name in ("kov_unit_tests", "kov_posix_tests", "fuzz")))
        check("the staged files are those of an install", files_under(stage) == sorted(INSTALLED))
        for installed, source in INSTALLED.items():
            if source:
                with open(os.path.join(stage, installed), "rb") as got, open(os.path.join(ROOT, source), "rb") as want:
                    check(f"{installed} is {source}", got.read() == want.read())
        program = os.path.join(stage, "usr/bin/kov")
        check("kov is executable", os.access(program, os.X_OK))
        sections = subprocess.run(["readelf", "-S", "-W", program], capture_output=True, text=True).stdout
        check("kov is stripped", ".text" in sections and ".symtab" not in sections)
        answer = subprocess.run([program, "--version"], capture_output=True, text=True, timeout=10)
        check("the installed kov runs", answer.returncode == 0 and answer.stdout.startswith("kov V"))

        run = subprocess.run(["make", "-C", ROOT, "--no-print-directory", "uninstall"] + common,
                             capture_output=True, text=True, env=env, timeout=60)
        check("make uninstall succeeds", run.returncode == 0)
        check("the uninstall leaves no file", files_under(stage) == [])
        check("nor the documentation folder", not os.path.exists(os.path.join(stage, "usr/share/doc/kov")))
    except Exception as error:  # a run that could not be made fails, with its reason
        checks.append((f"{type(error).__name__}: {error}", False))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    return report(checks)


if __name__ == "__main__":
    sys.exit(main())
