#!/usr/bin/env python3
"""Packs KOV.ZIP, unpacks it onto a DOSBox drive and runs the KOV.COM it holds there.

    dist_test.py [--build-dir build/dos]

The sample KOVSETUP.DAT from the package must have run (its prompt, its symbols and logical
names, no confirmations), a symbol of it must start a DOS command, and the manual must be a
DOS text file.  Ends with "N passed, N failed".
"""
import argparse
import os
import shutil
import sys
import tempfile
import types
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import dosbox_runner  # noqa: E402
import make_dist  # noqa: E402


def rows_of(frame):
    return [bytes(frame[2 * 80 * r: 2 * 80 * (r + 1): 2]).decode("cp437").rstrip() for r in range(25)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "dos"))
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="kov-dist-")
    checks = []

    def check(what, condition):
        checks.append((what, bool(condition)))

    try:
        zip_path = os.path.join(work, "KOV.ZIP")
        make_dist.build(os.path.join(args.build_dir, "KOV.COM"), zip_path)
        with zipfile.ZipFile(zip_path) as archive:
            check("archive holds the five files",
                  sorted(archive.namelist()) == ["KOV.COM", "KOV.LSM", "KOV.TXT", "KOVSETUP.DAT", "LICENSE"])
            check("archive is intact", archive.testzip() is None)
            unpacked = {name: archive.read(name) for name in archive.namelist()}
        text_lines = unpacked["KOV.TXT"].split(b"\r\n")
        check("KOV.TXT has CR LF line ends only", unpacked["KOV.TXT"].count(b"\n") == len(text_lines) - 1)
        check("KOV.TXT lines fit 79 columns", max(len(line) for line in text_lines) <= 79)
        with open(os.path.join(ROOT, "LICENSE"), "rb") as handle:
            check("LICENSE is the tree's MIT licence as a DOS text",
                  unpacked["LICENSE"] == handle.read().replace(b"\n", b"\r\n")
                  and b"MIT License" in unpacked["LICENSE"])
        check("KOV.LSM names the MIT licence", b"\r\nCopying-policy: MIT License\r\n" in unpacked["KOV.LSM"])
        check("KOV.LSM is a Begin3 ... End record",
              unpacked["KOV.LSM"].startswith(b"Begin3\r\n") and unpacked["KOV.LSM"].endswith(b"End\r\n"))

        # The package's KOV.COM runs beside the harness's dump tools.
        programs = os.path.join(work, "programs")
        os.makedirs(programs)
        for tool in dosbox_runner.TOOLS:
            shutil.copy(os.path.join(args.build_dir, tool), programs)
        with open(os.path.join(programs, "KOV.COM"), "wb") as handle:
            handle.write(unpacked["KOV.COM"])
        scenario = types.SimpleNamespace(
            name="package", machine="svga_s3", env=[], dirs=["KOV"], frames=False, desqview=False,
            files={"KOVSETUP.DAT": unpacked["KOVSETUP.DAT"], "KOV\\KOV.TXT": unpacked["KOV.TXT"]},
            keys=b"show symbol\rshow logical\rli\rexit\r")
        result = dosbox_runner.run(scenario, programs, os.path.join(work, "run"))
        rows = rows_of(result["final"])
        screen = "\n".join(rows)
        check("exit status 0", result["status"] == 0)
        check("the sample's prompt", "KOV$C:\\>show symbol" in rows)
        check("the sample's symbols", 'Symbol: LI*ST = "DIR /W"' in rows and 'Symbol: UP = "CD .."' in rows)
        check("the sample's logical names", 'Logical: HOME = "C:\\KOV"' in rows)
        check("no confirmations from the start-up file", "ADDSYM" not in screen)
        check("a symbol ran DIR /W", "KOVSETUP.DAT" in screen and "KOV.COM" in screen)
        check("the closing banner", any(row.startswith("KOV-I-Alldone") for row in rows))
        if not all(ok for _, ok in checks):
            print(screen)
    except Exception as error:  # a run that could not be made fails, with its reason
        checks.append((f"{type(error).__name__}: {error}", False))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for what, ok in checks:
        print(f"{'ok  ' if ok else 'FAIL'} {what}")
    failed = sum(1 for _, ok in checks if not ok)
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
