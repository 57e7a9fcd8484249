"""KOV.COM's size, and the memory a program started from KOV gets, against the same program
started from the bare command processor, in one DOSBox run.

    python3 bench/dos_bench.py BUILD_DIR

MEM runs three times in the same DOSBox session: from the command processor's batch file, through
a second COMMAND.COM /c started from there, and typed at the KOV prompt (KOV hands it to
COMMAND.COM /c, as it does every external command); each writes its report into a file through
the command processor's redirection.  The second run tells what the intermediate command
processor takes, so that the rest is what KOV itself holds while its child runs.
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import dosbox_runner  # noqa: E402

SIZE_GOAL = 40 * 1024
MEMORY_GOAL = 0.95
FREE = re.compile(rb"(\d+)\s*K[bB]?\s+free conventional memory", re.IGNORECASE)
LARGEST = re.compile(rb"largest executable program size\D*([\d,]+)", re.IGNORECASE)


def free_kilobytes(report, label):
    largest = LARGEST.search(report)
    if largest:
        return int(largest.group(1).replace(b",", b"")) / 1024, "largest executable program"
    free = FREE.search(report)
    if free:
        return float(free.group(1)), "free conventional memory"
    raise RuntimeError(f"{label}: no memory figure in MEM's report: {report[:300]!r}")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/dos"
    com = os.path.join(build, "KOV.COM")
    size = os.path.getsize(com)
    verdict = "ok" if size <= SIZE_GOAL else "over"
    print(f"KOV.COM: {size:,} bytes, {size / 1024:.1f} KB (goal: at most 40 KB: {verdict})")

    with tempfile.TemporaryDirectory(prefix="kov-dos-bench-") as work:
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        shutil.copy(com, os.path.join(drive, "KOV.COM"))
        with open(os.path.join(drive, "KEYS.TXT"), "wb") as f:
            f.write(b"mem > C:\\MEMK.TXT\rEXIT\r")
        with open(os.path.join(drive, "RUN.BAT"), "wb") as f:
            f.write(b"@echo off\r\nMEM > C:\\MEMD.TXT\r\n%COMSPEC% /C MEM > C:\\MEMC.TXT\r\n"
                    b"C:\\KOV.COM < C:\\KEYS.TXT\r\nexit\r\n")
        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(dosbox_runner._config("svga_s3"))
        log = dosbox_runner.run_dosbox(work, drive, conf, "MEM from KOV")

        reports = {}
        for name in ("MEMD.TXT", "MEMC.TXT", "MEMK.TXT"):
            path = os.path.join(drive, name)
            if not os.path.exists(path):
                raise RuntimeError(f"{name} was not written\n{log[-1500:]}")
            with open(path, "rb") as f:
                reports[name] = f.read()
        bare, what = free_kilobytes(reports["MEMD.TXT"], "bare command processor")
        nested, _ = free_kilobytes(reports["MEMC.TXT"], "through COMMAND /C")
        from_kov, _ = free_kilobytes(reports["MEMK.TXT"], "from KOV")
        ratio = from_kov / bare
        verdict = "ok" if ratio >= MEMORY_GOAL else "under"
        print(f"memory for a child ({what}): from KOV {from_kov:.0f} KB, from the bare command processor "
              f"{bare:.0f} KB; {ratio * 100:.1f} % (goal: at least 95 %: {verdict}); through a second command "
              f"processor {nested:.0f} KB, so KOV itself holds {nested - from_kov:.0f} KB")


if __name__ == "__main__":
    main()
