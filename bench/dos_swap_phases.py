"""Where the time of one external command goes with each way of swapping, in the emulated
machine's own time: SWAPTIME.COM (tools/dos) notes the timer at every EXEC and at every
read and write of the swap file while KOV runs a do-nothing program COMMANDS times at a
fixed 20,000 cycles a millisecond.

    python3 bench/dos_swap_phases.py BUILD_DIR

For each way it prints the time from one program's start to the next one's (the whole cost
of a command), and for the swap file the time from the image's read to the next write (the
stub's check, then KOV's own work for the next command), from the write to the read (the
program) and what the write and the read themselves take.  DOSBox charges a read or write of a handle 4 cycles a byte but at most the
rest of the current millisecond, which it then ends: each of the swap file's two transfers
ends a millisecond.  Commands typed before the screen is full and after (when each one
scrolls it) are shown apart, since scrolling is much of KOV's own work.
"""
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import dosbox_runner  # noqa: E402

COMMANDS = 40
CYCLES = 20000
DO_NOTHING = bytes.fromhex("b8004c cd21")  # mov ax,4C00h; int 21h
TICK_US = 54925.4 / 2 / 65536  # counter 0 in mode 3 counts down 65536 twice in 54.9 ms
MODES = [
    ("XMS", {}, []),
    ("EMS (xms=false)", {"xms": "false"}, []),
    ("swap file (xms=false ems=false)", {"xms": "false", "ems": "false"}, [("TEMP", "C:\\TMP")]),
    ("no swap (KOVSWAP=NONE)", {}, [("KOVSWAP", "NONE")]),
]


def calls(build, work, settings, env):
    """The calls SWAPTIME noted: (function, CX, count at the call, count at the return)."""
    drive = os.path.join(work, "c")
    os.makedirs(os.path.join(drive, "TMP"))
    for tool in ("KOV.COM", "SWAPTIME.COM"):
        shutil.copy(os.path.join(build, tool), drive)
    with open(os.path.join(drive, "NOTHING.COM"), "wb") as f:
        f.write(DO_NOTHING)
    with open(os.path.join(drive, "KEYS.TXT"), "wb") as f:
        f.write(b"c:\\nothing.com\r" * COMMANDS + b"EXIT\r")
    lines = ["@echo off"] + [f"SET {name}={value}" for name, value in env]
    lines += ["C:\\SWAPTIME.COM", "C:\\KOV.COM < C:\\KEYS.TXT", "C:\\SWAPTIME.COM /R > C:\\CALLS.TXT", "exit"]
    with open(os.path.join(drive, "RUN.BAT"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(dosbox_runner._config("svga_s3", settings).replace("cycles=max", f"cycles=fixed {CYCLES}"))
    log = dosbox_runner.run_dosbox(work, drive, conf, "swap phases")
    path = os.path.join(drive, "CALLS.TXT")
    if not os.path.exists(path):
        raise RuntimeError(f"SWAPTIME wrote no report\n{log[-1500:]}")
    with open(path) as f:
        return [tuple(int(field, 16) for field in line.split()) for line in f if line.strip()]


def elapsed_us(earlier, later):
    return ((earlier - later) & 0xFFFF) * TICK_US


def phases(label, values):
    """Before the screen is full (commands 2 to 9) and after it (the last half)."""
    early, late = values[1:9], values[len(values) // 2:]
    return (f"{label} {statistics.median(early) / 1000:.2f} ms before the screen is full, "
            f"{statistics.median(late) / 1000:.2f} ms after")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/dos"
    for label, settings, env in MODES:
        with tempfile.TemporaryDirectory(prefix="kov-swap-phases-") as work:
            noted = calls(build, work, settings, env)
        # Each command starts COMMAND.COM (the stub's EXEC), which starts the program.
        starts = [call for call in noted if call[0] == 0x4B][::2]
        period = [elapsed_us(a[2], b[2]) for a, b in zip(starts, starts[1:])]
        print(f"{label}: one command takes " + phases("", period).strip())
        pairs = list(zip(noted, noted[1:]))
        after_read = [elapsed_us(a[3], b[2]) for a, b in pairs if a[0] == 0x3F and b[0] == 0x40]
        after_write = []
        for at, call in enumerate(noted):
            read = next((later for later in noted[at + 1:] if later[0] == 0x3F), None)
            if call[0] == 0x40 and read:
                after_write.append(elapsed_us(call[3], read[2]))
        if after_read:
            print("  " + phases("from the read of the image to the next write:", after_read))
            print("  " + phases("from the write to the read (the program):", after_write))
            for function, name in ((0x40, "the write"), (0x3F, "the read")):
                own = [elapsed_us(call[2], call[3]) for call in noted if call[0] == function]
                print("  " + phases(f"{name} itself (the rest of its millisecond):", own))


if __name__ == "__main__":
    main()
