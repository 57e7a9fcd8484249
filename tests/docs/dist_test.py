#!/usr/bin/env python3
"""Packs KOV.ZIP, checks it is a FreeDOS package, and runs the KOV.COM it holds in DOSBox.

    dist_test.py [--build-dir build/dos]

The layout, the names, the LSM record, the texts and the sources inside are checked; then
the package's KOV.COM runs on a DOSBox drive.  The sample KOVSETUP.DAT from it must have run (its prompt, its symbols and logical
names, no confirmations), a symbol of it must start a DOS command, and the manual must be a
DOS text file.  Ends with "N passed, N failed".
"""
import argparse
import io
import os
import re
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
from checks import report  # noqa: E402


LAYOUT = sorted(["APPINFO/KOV.LSM", "BIN/KOV.COM", "DOC/KOV/FILE_ID.DIZ", "DOC/KOV/KOV.TXT",
                 "DOC/KOV/KOVSETUP.DAT", "DOC/KOV/LICENSE", "DOC/KOV/README.TXT",
                 "SOURCE/KOV/SOURCES.ZIP"])
# The fields FreeDOS's package lists show and its tools read.
LSM_KEYS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author", "Maintained-by",
            "Primary-site", "Original-site", "Platforms", "Copying-policy"]
# A DOS name: up to eight characters, a dot and up to three, of the ones DOS allows.
DOS_NAME = re.compile(r"[A-Z0-9_!#$%&'()@^`{}~-]{1,8}(\.[A-Z0-9_!#$%&'()@^`{}~-]{1,3})?")


def lsm_fields(text):
    """The fields of an LSM record; a line that begins with blanks goes on the field before."""
    fields, key = {}, None
    for line in text.split("\r\n")[1:]:
        if line == "End":
            break
        if line.startswith(" ") and key:
            fields[key] += " " + line.strip()
            continue
        key, _, value = line.partition(":")
        fields[key] = value.strip()
    return fields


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
            check("archive holds the FreeDOS package's files", sorted(archive.namelist()) == LAYOUT)
            check("archive is intact", archive.testzip() is None)
            check("every member deflated or stored",
                  all(info.compress_type in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED) for info in archive.infolist()))
            unpacked = {name: archive.read(name) for name in archive.namelist()}
        bad_names = [name for name in unpacked if not all(DOS_NAME.fullmatch(part) for part in name.split("/"))]
        check(f"every name is 8.3 in capitals ({bad_names})", not bad_names)
        text_lines = unpacked["DOC/KOV/KOV.TXT"].split(b"\r\n")
        check("KOV.TXT has CR LF line ends only", unpacked["DOC/KOV/KOV.TXT"].count(b"\n") == len(text_lines) - 1)
        check("KOV.TXT lines fit 79 columns", max(len(line) for line in text_lines) <= 79)
        check("KOV.TXT keeps no bold markers", b"**`" not in unpacked["DOC/KOV/KOV.TXT"]
              and not any(line.lstrip().startswith(b"- **") for line in text_lines))
        with open(os.path.join(ROOT, "LICENSE"), "rb") as handle:
            check("LICENSE is the tree's MIT licence as a DOS text",
                  unpacked["DOC/KOV/LICENSE"] == handle.read().replace(b"\n", b"\r\n")
                  and b"MIT License" in unpacked["DOC/KOV/LICENSE"])
        with open(os.path.join(ROOT, "docs", "KOVSETUP.DAT"), "rb") as handle:
            check("the sample KOVSETUP.DAT is the tree's", unpacked["DOC/KOV/KOVSETUP.DAT"] == handle.read())

        record = unpacked["APPINFO/KOV.LSM"]
        check("KOV.LSM is a Begin3 ... End record", record.startswith(b"Begin3\r\n") and record.endswith(b"End\r\n"))
        fields = lsm_fields(record.decode("ascii"))
        missing = [key for key in LSM_KEYS if not fields.get(key)]
        check(f"KOV.LSM has every field ({missing} missing)", not missing)
        check("KOV.LSM names the MIT licence", fields.get("Copying-policy") == "MIT License")
        check("KOV.LSM's date is a date", re.fullmatch(r"\d{4}-\d\d-\d\d", fields.get("Entered-date", "")))

        diz = unpacked["DOC/KOV/FILE_ID.DIZ"].split(b"\r\n")
        check("FILE_ID.DIZ: at most 10 lines of 45 columns",
              diz[-1] == b"" and len(diz) - 1 <= 10 and max(len(line) for line in diz) <= 45)
        readme = unpacked["DOC/KOV/README.TXT"].decode("cp437")
        check("README.TXT tells how to install and start KOV",
              all(word in readme for word in ("BIN\\KOV.COM", "AUTOEXEC.BAT", "HIMEM", "FDNPKG INSTALL KOV.ZIP")))

        with zipfile.ZipFile(io.BytesIO(unpacked["SOURCE/KOV/SOURCES.ZIP"])) as sources:
            names = sources.namelist()
            check("SOURCES.ZIP is intact", sources.testzip() is None)
            check("SOURCES.ZIP holds the tree under kov/",
                  all(name.startswith("kov/") for name in names)
                  and {"kov/LICENSE", "kov/Makefile", "kov/CMakeLists.txt", "kov/platform/posix/main.cpp",
                       "kov/tools/make_dist.py"} <= set(names))
            check("SOURCES.ZIP holds no build output", not any(name.startswith("kov/build/") for name in names))
            check("SOURCES.ZIP's files are the tree's",
                  sources.read("kov/Makefile") == open(os.path.join(ROOT, "Makefile"), "rb").read())

        # The package's KOV.COM runs beside the harness's dump tools.
        programs = os.path.join(work, "programs")
        os.makedirs(programs)
        for tool in dosbox_runner.TOOLS:
            shutil.copy(os.path.join(args.build_dir, tool), programs)
        with open(os.path.join(programs, "KOV.COM"), "wb") as handle:
            handle.write(unpacked["BIN/KOV.COM"])
        scenario = types.SimpleNamespace(
            name="package", machine="svga_s3", env=[], dirs=["KOV"], frames=False, desqview=False,
            files={"KOVSETUP.DAT": unpacked["DOC/KOV/KOVSETUP.DAT"], "KOV\\KOV.TXT": unpacked["DOC/KOV/KOV.TXT"]},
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
        check("KOV.LSM's version is the one the program shows",
              any(row.startswith(f"KOV-I-Alldone, KOV (V{fields.get('Version')}) ") for row in rows))

        # The sample's HELP: the end of the manual on the screen (DOSBox has no MORE to page it).
        scenario.keys = b"help\rexit\r"
        result = dosbox_runner.run(scenario, programs, os.path.join(work, "help"))
        rows = rows_of(result["final"])
        last = [line for line in unpacked["DOC/KOV/KOV.TXT"].decode("cp437").split("\r\n") if line.strip()][-1]
        check("the sample's HELP shows KOV.TXT", result["status"] == 0 and last.rstrip() in rows)
        if last.rstrip() not in rows:
            print(last, "\n".join(rows))
        if not all(ok for _, ok in checks):
            print(screen)
    except Exception as error:  # a run that could not be made fails, with its reason
        checks.append((f"{type(error).__name__}: {error}", False))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    return report(checks)


if __name__ == "__main__":
    sys.exit(main())
