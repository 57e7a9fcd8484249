"""Runs one scenario on KOV.COM under a real DOS kernel: FreeDOS with FreeCOM as the command
processor, in QEMU without a display and without KVM, its keys typed on the emulated keyboard.

    run(scenario, build_dir, work_dir) -> the same dict as dosbox_runner.run

A: is a FreeDOS boot floppy (tests/freedos) whose AUTOEXEC.BAT goes on to C:\\RUN.BAT, the
scenario's batch file; C: a 32 MB FAT16 hard disk holding FreeCOM, the build's programs and tools, the scenario's
files and C:\\FREEDOS (HIMEM.EXE and the small programs below).  Without "dosbox: xms=false"
CONFIG.SYS loads HIMEM, so that there is XMS as in DOSBox.  The keys go through QMP send-key
one at a time: each waits until the one before it has left the BIOS keyboard buffer, which
keeps the buffer (15 keys) from overflowing while a program runs.  "freedos: file" reads
them from C:\\KEYS.TXT as DOSBox does instead.  The batch dumps the screen with DUMP.COM, as
under DOSBox, and echoes an end marker; the disk is then read back with mtools.

On a busy machine the boot now and then stops at the kernel's " - InitDisk", before any of
KOV runs (the BIOS goes round its floppy routines for ever; with QEMU's -icount it does not,
but every run is then several times slower): a boot that stands still there for 5 s, or
anywhere before the batch file for 30 s, is tried again, up to 8 times.
"""
import json
import os
import random
import shutil
import socket
import subprocess
import time

import dosbox_runner
from dosbox_runner import FRAME_SIZE

FREEDOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "freedos")
MARKER = "=QDONE="
READY = "=KOVGO="
BOOT_ATTEMPTS = 8
# Every wait ends once the screen has stood still this long (the machine waits for what never
# comes, or hangs), however busy the host is; and at the latest after the second figure.
STILL_SECONDS = 30
MOST_SECONDS = 300
INIT_DISK_SECONDS = 5

# Small programs for what a scenario may run, each in its bytes.
PROGRAMS = {
    "HELLO.COM": "ba0b01b409cd21b44ccd2148656c6c6f2c20576f726c642124",  # writes "Hello, World!"
    "ERR5.COM": "b8054ccd21",                                          # ends with status 5
    "WAITKEY.COM": "b401cd21ebfa",                                     # reads keys (21h/01h) for ever
    "DOTS.COM": "b402b22ecd21ebf8",                                    # writes dots (21h/02h) for ever
    "GETKEY.COM": "b400cd16cd20",                                      # waits for one key (16h/00h)
    # waits 3 s on the BIOS tick count, without a DOS call, then ends with status 0
    "SLEEP3.COM": "b840008ec0268b1e6c0083c33626a16c0039d872f8b8004ccd21",
}

# QEMU's names of the keys that give these bytes, and of the extended keys by scan code.
NAMED = {13: ["ret"], 27: ["esc"], 9: ["tab"], 8: ["backspace"], 10: ["ctrl", "ret"], 32: ["spc"]}
PUNCTUATION = {"-": "minus", "=": "equal", "[": "bracket_left", "]": "bracket_right",
               ";": "semicolon", "'": "apostrophe", "`": "grave_accent", "\\": "backslash",
               ",": "comma", ".": "dot", "/": "slash"}
SHIFTED = {"!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
           "(": "9", ")": "0", "_": "minus", "+": "equal", "{": "bracket_left",
           "}": "bracket_right", ":": "semicolon", '"': "apostrophe", "~": "grave_accent",
           "|": "backslash", "<": "comma", ">": "dot", "?": "slash"}
EXTENDED = {71: "home", 72: "up", 73: "pgup", 75: "left", 77: "right", 79: "end", 80: "down",
            81: "pgdn", 82: "insert", 83: "delete"}
EXTENDED.update({58 + n: f"f{n}" for n in range(1, 11)})

CONFIG = ["SWITCHES=/N", "FILES=30", "BUFFERS=20", "LASTDRIVE=Z"]
SHELL = "SHELL=C:\\COMMAND.COM C:\\ /E:1024 /P"


def key_names(key):
    """The QEMU key names pressed together for one key as the scenario gives it."""
    if len(key) == 2 and key[0] == 0:
        if key[1] == 15:
            return ["shift", "tab"]
        if key[1] == 0:
            return ["ctrl", "pause"]  # Ctrl-Break, which the BIOS gives as 0000h
        if key[1] not in EXTENDED:
            raise ValueError(f"no key on the keyboard gives the extended code {key[1]}")
        return [EXTENDED[key[1]]]
    byte = key[0]
    if byte in NAMED:
        return NAMED[byte]
    if 1 <= byte <= 26:
        return ["ctrl", chr(byte + 96)]
    c = chr(byte)
    if c.isascii() and c.isalpha():
        return ["shift", c.lower()] if c.isupper() else [c]
    if c.isascii() and c.isdigit():
        return [c]
    if c in PUNCTUATION:
        return [PUNCTUATION[c]]
    if c in SHIFTED:
        return ["shift", SHIFTED[c]]
    raise ValueError(f"byte {byte:02X}h cannot be typed on the keyboard")


def _batch(scenario):
    """C:\\RUN.BAT: the lines DOSBox runs, with the ready and end markers around them."""
    keys_file = "file" in scenario.freedos
    # FreeCOM knows %ERRORLEVEL%, which spares it a ladder of 256 lines.
    lines = dosbox_runner.batch_lines(scenario, " < C:\\KEYS.TXT" if keys_file else "",
                                      ["ECHO S%ERRORLEVEL%>C:\\STATUS.TXT"])
    # The runner types its first key once it sees the ready marker; GETKEY holds the batch
    # until then, so that KOV does not clear the marker away before it has been seen.
    head = ["@echo off", "C:", "CD \\", "PATH C:\\", f"ECHO {READY}", "C:\\FREEDOS\\GETKEY.COM"]
    return ("\r\n".join(head + lines[1:] + [f"ECHO {MARKER}"]) + "\r\n").encode("ascii")


def _config(scenario):
    lines = list(CONFIG)
    if (getattr(scenario, "dosbox", None) or {}).get("xms", "true") != "false":
        # Without DOS=HIGH, FreeCOM 0.82pl3 fails to swap itself back in from XMS after a
        # program ("XMSSwap-In: XMS copy error") and halts.
        lines += ["DEVICE=C:\\FREEDOS\\HIMEM.EXE", "DOS=HIGH"]
    lines.append(SHELL)
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def _mtools(*command):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


HARD_DISK = (65, 16, 63)  # cylinders, heads, sectors a track: 32 MB
PARTITION_START = 63


def _hard_disk(image, drive):
    """A partitioned FAT16 disk holding the folder drive."""
    cylinders, heads, sectors = HARD_DISK
    total = cylinders * heads * sectors

    def chs(lba):
        c, rest = divmod(lba, heads * sectors)
        h, s = divmod(rest, sectors)
        return bytes([h, ((c >> 2) & 0xC0) | (s + 1), c & 0xFF])

    mbr = bytearray(512)
    size = total - PARTITION_START
    mbr[446:462] = (bytes([0x80]) + chs(PARTITION_START) + bytes([0x04]) + chs(total - 1)
                    + PARTITION_START.to_bytes(4, "little") + size.to_bytes(4, "little"))
    mbr[510:512] = b"\x55\xaa"
    with open(image, "wb") as handle:
        handle.write(mbr)
        handle.truncate(total * 512)
    subprocess.run(["mkfs.fat", "-F", "16", "-h", str(PARTITION_START), "-g", f"{heads}/{sectors}",
                    "-S", "512", "--offset", str(PARTITION_START), "-n", "KOVTEST", image,
                    str(size // 2)], check=True, stdout=subprocess.DEVNULL)
    where = f"{image}@@{PARTITION_START * 512}"
    names = [os.path.join(drive, name) for name in sorted(os.listdir(drive))]
    if names:
        _mtools("mcopy", "-s", "-i", where, *names, "::")
    return where


def _floppy(image, work_dir, scenario):
    boot = os.path.join(FREEDOS, "BOOT.BIN")
    _mtools("mformat", "-C", "-f", "1440", "-v", "FREEDOS", "-B", boot, "-i", image, "::")
    # The batch file runs from C:, so that the floppy is not read again once KOV has run: on a
    # machine with one floppy drive DOS would ask for the diskette of A: after a program (or
    # SD B:) used the drive as B:.
    autoexec = b"@C:\\RUN.BAT\r\n"
    for name, data in (("CONFIG.SYS", _config(scenario)), ("AUTOEXEC.BAT", autoexec)):
        path = os.path.join(work_dir, name)
        with open(path, "wb") as handle:
            handle.write(data)
    _mtools("mcopy", "-i", image, os.path.join(FREEDOS, "KERNEL.SYS"),
            os.path.join(work_dir, "CONFIG.SYS"), os.path.join(work_dir, "AUTOEXEC.BAT"), "::")


def prepare(scenario, build_dir, work_dir):
    """The two disk images; returns (floppy, hard disk as mtools names it, the C: folder)."""
    drive, _ = dosbox_runner.prepare(scenario, build_dir, work_dir)
    with open(os.path.join(drive, "RUN.BAT"), "wb") as handle:
        handle.write(_batch(scenario))
    shutil.copy(os.path.join(FREEDOS, "COMMAND.COM"), os.path.join(drive, "COMMAND.COM"))
    tools = os.path.join(drive, "FREEDOS")
    os.makedirs(tools, exist_ok=True)
    shutil.copy(os.path.join(FREEDOS, "HIMEM.EXE"), os.path.join(tools, "HIMEM.EXE"))
    for name, code in PROGRAMS.items():
        with open(os.path.join(tools, name), "wb") as handle:
            handle.write(bytes.fromhex(code))
    floppy = os.path.join(work_dir, "A.img")
    _floppy(floppy, work_dir, scenario)
    disk = _hard_disk(os.path.join(work_dir, "C.img"), drive)
    return floppy, disk, drive


class Machine:
    """One QEMU, driven over its QMP socket."""

    def __init__(self, work_dir, floppy, disk_image):
        self.socket_path = os.path.join(work_dir, "qmp.sock")
        self.memory_file = os.path.join(work_dir, "mem.bin")
        if os.path.exists(self.socket_path):
            os.remove(self.socket_path)
        self.log = open(os.path.join(work_dir, "qemu.log"), "wb")
        self.process = subprocess.Popen(
            ["qemu-system-i386", "-accel", "tcg", "-display", "none", "-vga", "std", "-m", "16",
             "-no-reboot", "-nic", "none", "-monitor", "none", "-serial", "none", "-parallel", "none",
             "-drive", f"file={floppy},format=raw,if=floppy,index=0",
             "-drive", f"file={disk_image},format=raw,if=ide,index=0",
             "-boot", "a", "-qmp", f"unix:{self.socket_path},server=on,wait=off"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.connection = None
        deadline = time.time() + 20
        while True:
            try:
                self.connection = socket.socket(socket.AF_UNIX)
                self.connection.connect(self.socket_path)
                break
            except OSError:
                self.connection.close()
                if time.time() > deadline or self.process.poll() is not None:
                    self.close()
                    raise RuntimeError("QEMU did not open its QMP socket")
                time.sleep(0.05)
        self.stream = self.connection.makefile("rw")
        self.stream.readline()
        self.command("qmp_capabilities")

    def command(self, name, **arguments):
        self.stream.write(json.dumps({"execute": name, "arguments": arguments}) + "\n")
        self.stream.flush()
        while True:
            line = self.stream.readline()
            if not line:
                raise RuntimeError("QEMU closed its QMP socket")
            answer = json.loads(line)
            if "return" in answer or "error" in answer:
                return answer

    def memory(self, address, size):
        self.command("pmemsave", val=address, size=size, filename=self.memory_file)
        with open(self.memory_file, "rb") as handle:
            return handle.read()

    def key_buffer_head(self):
        """The BIOS keyboard buffer's head and tail offsets: equal when it is empty."""
        data = self.memory(0x41A, 4)
        return int.from_bytes(data[0:2], "little"), int.from_bytes(data[2:4], "little")

    def screen_text(self):
        bda = self.memory(0x400, 0x100)
        columns = int.from_bytes(bda[0x4A:0x4C], "little") or 80
        rows = bda[0x84] + 1 if 24 <= bda[0x84] <= 59 else 25
        base = 0xB0000 if bda[0x49] == 7 else 0xB8000 + int.from_bytes(bda[0x4E:0x50], "little")
        cells = self.memory(base, columns * rows * 2)
        return "\n".join(bytes(cells[r * columns * 2:(r + 1) * columns * 2:2]).decode("cp437")
                         for r in range(rows))

    def wait(self, done, still=STILL_SECONDS):
        """Polls done() until it holds; False once the screen has not changed for still
        seconds (or as many as still(screen) says), after MOST_SECONDS, or when QEMU has
        ended."""
        start = changed = time.time()
        shown, look = None, start
        while not done():
            now = time.time()
            if self.process.poll() is not None or now - start > MOST_SECONDS:
                return False
            if now >= look:
                text = self.screen_text()
                if text != shown:
                    shown, changed = text, now
                elif now - changed > (still(text) if callable(still) else still):
                    return False
                look = now + 0.5
            time.sleep(0.02)
        return True

    def shows(self, text):
        return lambda: text in self.screen_text()

    def type_key(self, names):
        """Presses one key and waits until it has been read from the buffer; False when it
        is not read, or the batch file has reached its end meanwhile."""
        before = self.key_buffer_head()
        self.command("send-key", keys=[{"type": "qcode", "data": n} for n in names],
                     **{"hold-time": 20})
        polls, ended = [0], [False]

        # The buffer moved (Ctrl-Break empties it and puts its key at the start, which may
        # leave the head where it was) and is empty again.
        def read():
            now, tail = self.key_buffer_head()
            if (now, tail) != before and now == tail:
                return True
            polls[0] += 1
            ended[0] = polls[0] % 10 == 0 and MARKER in self.screen_text()
            return ended[0]

        return self.wait(read) and not ended[0]

    def close(self):
        if self.connection:
            try:
                self.command("quit")
            except (OSError, RuntimeError, ValueError):
                pass
            self.connection.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def _boot_still(screen):
    """How long a boot may stand still: the kernel's disk set-up takes no time at all, so a
    boot that shows it a few seconds has stopped there."""
    rows = [row for row in screen.split("\n") if row.strip()]
    return INIT_DISK_SECONDS if rows and rows[-1].strip() == "- InitDisk" else STILL_SECONDS


def _boot_and_type(scenario, work_dir, floppy, disk_image):
    """One boot; returns (None, screen) when the end marker showed, else (reason, screen)."""
    machine = Machine(work_dir, floppy, disk_image)
    try:
        if not machine.wait(machine.shows(READY), _boot_still) or not machine.type_key(["spc"]):
            return "boot", machine.screen_text()
        if "file" not in scenario.freedos:
            for key in dosbox_runner.scenario_keys(scenario):
                if not machine.type_key(key_names(key)):
                    # Nothing reads keys any more: what is typed stays unread.
                    break
        if not machine.wait(machine.shows(MARKER)):
            return ("the batch file did not reach its end: the screen stood still "
                    f"{STILL_SECONDS} s (KOV waiting for keys, or hung)"), machine.screen_text()
        return None, machine.screen_text()
    finally:
        machine.close()


def _frame_per_byte(frames, keys):
    """KOV reads a key typed on the console with one BIOS call, an extended key too, where
    DOSBox's redirected input gives it byte by byte: the frame of an extended key is counted
    twice, so that frame numbers mean the same on both machines."""
    result = []
    for index, frame in enumerate(frames):
        result.append(frame)
        if index < len(keys) and len(keys[index]) == 2:
            result.append(frame)
    return result


def run(scenario, build_dir, work_dir):
    screen = ""
    for attempt in range(BOOT_ATTEMPTS):
        floppy, disk, drive = prepare(scenario, build_dir, work_dir)
        reason, screen = _boot_and_type(scenario, work_dir, floppy, disk.split("@@")[0])
        if reason != "boot":
            break
        time.sleep(random.uniform(0.5, 3))  # stops come in spells of load: let one pass
    if reason == "boot":
        reason = f"FreeDOS did not reach the batch file in {BOOT_ATTEMPTS} boots"
    if reason:
        raise RuntimeError(f"{scenario.name}: {reason}\n{screen.rstrip()}")
    back = os.path.join(work_dir, "back")
    os.makedirs(back, exist_ok=True)

    def read(name):
        path = os.path.join(back, name)
        try:
            _mtools("mcopy", "-n", "-i", disk, f"::{name}", path)
        except subprocess.CalledProcessError:
            return None
        with open(path, "rb") as handle:
            return handle.read()

    final = read("SCREEN.BIN")
    if final is None or len(final) != FRAME_SIZE:
        raise RuntimeError(f"{scenario.name}: no screen dump after the run\n{screen.rstrip()}")
    status_text = (read("STATUS.TXT") or b"").decode("ascii", "replace").strip()
    if not status_text.startswith("S"):
        raise RuntimeError(f"{scenario.name}: no exit status after the run\n{screen.rstrip()}")
    frames_data = read("FRAMES.BIN") or b""
    frames = [frames_data[i:i + FRAME_SIZE] for i in range(0, len(frames_data) - FRAME_SIZE + 1, FRAME_SIZE)]
    if "file" not in scenario.freedos:
        frames = _frame_per_byte(frames, list(dosbox_runner.scenario_keys(scenario)))
    dv = read("DV.BIN") if getattr(scenario, "desqview", False) else None
    tall = read("TALL.BIN")
    if tall is None or len(tall) != FRAME_SIZE + 3:
        raise RuntimeError(f"{scenario.name}: no dump of the rows below 25 after the run\n{screen.rstrip()}")
    return dict(final=final, frames=frames, status=int(status_text[1:]), dv=dv, tall=tall)
