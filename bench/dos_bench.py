"""KOV.COM's size, the largest block a program started from KOV gets against the same program
started from the bare command processor, and the time one external command costs, with the
image swapped to XMS, to EMS, to a swap file, and not swapped at all; and what a thousand
symbols, which go with the image, add to it with XMS and with the swap file.

    python3 bench/dos_bench.py BUILD_DIR

The block: MEMWALK.COM (tools/dos) reports the block DOS gave it, which for a .COM is the
largest free one.  It runs from the command processor's batch file, through a second
COMMAND.COM /c started from there, and typed at the KOV prompt (KOV hands it to COMMAND.COM
/c, as it does every external command), in one DOSBox session per way of swapping: XMS with
DOSBox's defaults, EMS with xms=false, the swap file with xms=false ems=false, and none with
KOVSWAP=NONE.  The second run tells what the intermediate command processor takes.

The time: the same session types a do-nothing program at the prompt 0 or COMMANDS times; the
difference in DOSBox's wall-clock time over COMMANDS is one external command's cost (the best
of ROUNDS runs each); its difference from the unswapped figure is what the swap adds.  The
times are taken at a fixed 20,000 cycles a millisecond (a fast 386 or a 486), where the
swap's goal is under 2 ms for XMS and for the swap file.

    python3 bench/dos_bench.py BUILD_DIR [CYCLES]     CYCLES: "max", or a number (20000)
"""
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import dosbox_runner  # noqa: E402

SIZE_GOAL = 40 * 1024
MEMORY_GOAL = 0.99
COMMANDS = 100
ROUNDS = 3
CYCLES = "20000"
SWAP_GOAL_MS = 2.0
OWN_BLOCK = re.compile(rb"own block: (\d+)")
DO_NOTHING = bytes.fromhex("b8004c cd21")  # mov ax,4C00h; int 21h

NAMES = 1000
MODES = [
    ("XMS", {}, [], 0),
    ("EMS (xms=false)", {"xms": "false"}, [], 0),
    ("swap file (xms=false ems=false)", {"xms": "false", "ems": "false"}, [("TEMP", "C:\\TMP")], 0),
    ("no swap (KOVSWAP=NONE)", {}, [("KOVSWAP", "NONE")], 0),
    (f"XMS with {NAMES:,} symbols", {}, [], NAMES),
    (f"swap file with {NAMES:,} symbols", {"xms": "false", "ems": "false"}, [("TEMP", "C:\\TMP")], NAMES),
]


def session(build, work, dos_settings, env, commands, cycles=CYCLES, names=0):
    """One DOSBox run: `names` symbols of 16 characters defined, the three MEMWALK reports,
    then `commands` do-nothing programs from KOV.  Returns (reports by name, wall-clock
    seconds)."""
    drive = os.path.join(work, "c")
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(os.path.join(drive, "TMP"))
    for tool in ("KOV.COM", "MEMWALK.COM"):
        shutil.copy(os.path.join(build, tool), os.path.join(drive, tool))
    with open(os.path.join(drive, "NOTHING.COM"), "wb") as f:
        f.write(DO_NOTHING)
    keys = b"c:\\memwalk.com > C:\\FROMKOV.TXT\r" + b"c:\\nothing.com\r" * commands + b"EXIT\r"
    if names:
        with open(os.path.join(drive, "DEFS.CMD"), "wb") as f:
            f.write(b"".join(b"d s n%04d v%04dabcdefghijk\r\n" % (n, n) for n in range(names)))
        keys = b"@c:\\defs.cmd\r" + keys
    with open(os.path.join(drive, "KEYS.TXT"), "wb") as f:
        f.write(keys)
    lines = ["@echo off"] + [f"SET {name}={value}" for name, value in env]
    lines += ["C:\\MEMWALK.COM > C:\\BARE.TXT", "%COMSPEC% /C C:\\MEMWALK.COM > C:\\NESTED.TXT",
              "C:\\KOV.COM < C:\\KEYS.TXT", "IF ERRORLEVEL 1 ECHO failed>C:\\FAILED.TXT", "exit"]
    with open(os.path.join(drive, "RUN.BAT"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as f:
        conf_text = dosbox_runner._config("svga_s3", dos_settings)
        if cycles != "max":
            conf_text = conf_text.replace("cycles=max", f"cycles=fixed {cycles}")
        f.write(conf_text)
    start = time.monotonic()
    log = dosbox_runner.run_dosbox(work, drive, conf, "MEMWALK from KOV")
    elapsed = time.monotonic() - start
    # A session that ended early (a lost swap ends KOV with 255) would look fast.  DOSBox
    # makes the file of the redirection even when IF is false: only a word in it counts.
    failed = os.path.join(drive, "FAILED.TXT")
    if os.path.exists(failed) and os.path.getsize(failed) > 0:
        raise RuntimeError(f"KOV did not end with status 0 ({commands} commands)\n{log[-1500:]}")
    reports = {}
    for name in ("BARE.TXT", "NESTED.TXT", "FROMKOV.TXT"):
        path = os.path.join(drive, name)
        if not os.path.exists(path):
            raise RuntimeError(f"{name} was not written\n{log[-1500:]}")
        with open(path, "rb") as f:
            found = OWN_BLOCK.search(f.read())
        if not found:
            raise RuntimeError(f"{name}: no block size in MEMWALK's report")
        reports[name] = int(found.group(1))
    return reports, elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/dos"
    cycles = sys.argv[2] if len(sys.argv) > 2 else CYCLES
    com = os.path.join(build, "KOV.COM")
    size = os.path.getsize(com)
    verdict = "ok" if size <= SIZE_GOAL else "over"
    print(f"KOV.COM: {size:,} bytes, {size / 1024:.1f} KB (goal: at most 40 KB: {verdict})")

    costs = {}
    with tempfile.TemporaryDirectory(prefix="kov-dos-bench-") as work:
        for label, settings, env, names in MODES:
            reports, idle, busy = None, [], []
            for _ in range(ROUNDS):
                reports, seconds = session(build, os.path.join(work, "run"), settings, env, 0, cycles, names)
                idle.append(seconds)
                _, seconds = session(build, os.path.join(work, "run"), settings, env, COMMANDS, cycles, names)
                busy.append(seconds)
            bare, nested, from_kov = reports["BARE.TXT"], reports["NESTED.TXT"], reports["FROMKOV.TXT"]
            ratio = from_kov / bare
            cost = (min(busy) - min(idle)) / COMMANDS * 1000
            costs[label] = cost
            goal = "" if label.startswith("no swap") else \
                f" (goal: at least 99 %: {'ok' if ratio >= MEMORY_GOAL else 'under'})"
            print(f"{label}: a child of KOV gets {from_kov:,} bytes, of the bare command processor "
                  f"{bare:,}: {ratio * 100:.2f} %{goal}; through a second command processor {nested:,}, "
                  f"so KOV itself holds {nested - from_kov:,}; one external command {cost:.1f} ms")
    plain = costs["no swap (KOVSWAP=NONE)"]
    at = "at the fastest DOSBox runs" if cycles == "max" else f"at {int(cycles):,} cycles"
    for label, cost in costs.items():
        if label.startswith("no swap"):
            continue
        if label.endswith("symbols"):
            alone = costs["XMS" if label.startswith("XMS") else "swap file (xms=false ems=false)"]
            print(f"{label}: the names add {cost - alone:+.1f} ms to one external command {at}")
            continue
        goal = ""
        if label.startswith(("XMS", "swap file")) and cycles == CYCLES:
            goal = f" (goal: under {SWAP_GOAL_MS:.0f} ms: {'ok' if cost - plain < SWAP_GOAL_MS else 'over'})"
        print(f"the swap adds {cost - plain:+.1f} ms to one external command with {label} {at}{goal}")


if __name__ == "__main__":
    main()
