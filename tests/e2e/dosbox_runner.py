"""Runs one scenario on KOV.COM in DOSBox (headless) and returns what the screen showed.

    run(scenario, build_dir, work_dir) -> dict(final=bytes, frames=[bytes, ...], status=int,
                                               dv=bytes or None, tall=bytes)

The scenario gives `name`, `machine` ("svga_s3" or "hercules"), `env` (pairs of name and value;
a value of None removes the variable), `files` (DOS name -> bytes, backslash for a
subdirectory), `dirs`, `keys` (the bytes KOV reads from its redirected standard input:
extended keys as 00h and the scan code), `frames` (dump the screen before each key) and
`desqview` (run under the DESQview stand-in), `program` (the build's program to run in place of
KOV.COM), `dosbox` (settings of the conf's [dos] section, such as {"xms": "false", "ems":
"false"}), `before` and `after` (batch lines run just before KOV, such as a tool that leaves
the display changed, and just after it ends, before the screen is dumped) and `readonly` (KOV
runs from D:, a read-only CD-ROM drive holding only the program).

Each frame is 4005 bytes: the 80x25 cells (character, attribute, row by row), then the video
mode, the cursor row and column (0-based) and the cursor's start and end scan lines.  `dv` is
the stand-in's shadow buffer as a frame (mode and cursor bytes 0) followed by three 16-bit
counts of interrupt 15h calls: AX=1000h (give up the time slice), 101Ah and 1025h.  `tall` is
the final screen's rows 26 to 50 as a frame, then the BIOS's rows less one (0 when it keeps no
count), its columns and the active page.

At the end of a redirected key file DOS keeps saying a key is ready and hands out junk, so a
key file should end with a command that ends KOV.  Runs are independent: each has its own
work_dir and its own DOSBox configuration directory, so several may run side by side.
"""
import os
import shutil
import subprocess

FRAME_SIZE = 4005
TIMEOUT_SECONDS = 30
TOOLS = ("KOV.COM", "DUMP.COM", "KEYDUMP.COM", "DVSTUB.COM", "VMODE.COM", "PROBE.COM", "MEMWALK.COM",
         "RESIDENT.COM", "SPOIL.COM", "HOOK6.COM", "LAUNCH.COM", "PARENT.COM",
         "CRITSPY.COM", "HOG.COM")
# Batch lines treat these as pipes and redirections; a SET cannot carry them.
BATCH_SPECIAL = set("<>|")


def _find_build(build_dir):
    for candidate in (build_dir, os.path.join(build_dir, "dos")):
        if os.path.isfile(os.path.join(candidate, "KOV.COM")):
            return candidate
    raise FileNotFoundError(f"KOV.COM not found in {build_dir} or {build_dir}/dos")


def _host_path(work_dir, dos_name):
    parts = [part for part in dos_name.replace("/", "\\").split("\\") if part]
    return os.path.join(work_dir, *parts)


def _status_ladder():
    """IF ERRORLEVEL n is true for every status of n or more, so test from the top."""
    lines = [f"IF ERRORLEVEL {n} GOTO S{n}" for n in range(255, 0, -1)]
    lines.append("GOTO S0")
    for n in range(255, -1, -1):
        lines += [f":S{n}", f"ECHO S{n}>C:\\STATUS.TXT", "GOTO DUMP"]
    lines.append(":DUMP")
    return lines


def batch_lines(scenario, stdin=" < C:\\KEYS.TXT", status=None):
    """RUN.BAT's lines up to the dump of the screen, KOV's standard input redirected by stdin;
    status: the lines that write KOV's exit status to C:\\STATUS.TXT (by default a ladder of
    IF ERRORLEVEL, which every command processor knows)."""
    lines = ["@echo off"]
    for name, value in getattr(scenario, "env", None) or []:
        text = f"{name}={'' if value is None else value}"
        if BATCH_SPECIAL & set(text):
            raise ValueError(f"{scenario.name}: SET {text!r} cannot be written in a batch file")
        lines.append(f"SET {text}")
    if getattr(scenario, "frames", False):
        # Under DESQview the window is its shadow buffer: the frames are taken there.
        shadow = " /V" if getattr(scenario, "desqview", False) else ""
        lines.append(f"C:\\KEYDUMP.COM C:\\FRAMES.BIN{shadow}")
    if getattr(scenario, "desqview", False):
        lines.append("C:\\DVSTUB.COM")
    lines += getattr(scenario, "before", None) or []
    drive = "D" if getattr(scenario, "readonly", False) else "C"
    lines.append(f"{drive}:\\{getattr(scenario, 'program', None) or 'KOV.COM'}{stdin}")
    lines += status or _status_ladder()
    lines += getattr(scenario, "after", None) or []
    lines.append("C:\\DUMP.COM C:\\SCREEN.BIN C:\\TALL.BIN")
    if getattr(scenario, "desqview", False):
        lines.append("C:\\DVSTUB.COM /D C:\\DV.BIN")
    return lines


def scenario_keys(scenario):
    """The scenario's keys one by one, as KOV reads them: an extended key is 00h and its scan."""
    keys, i = bytes(scenario.keys), 0
    while i < len(keys):
        size = 2 if keys[i] == 0 and i + 1 < len(keys) else 1
        yield keys[i:i + size]
        i += size


def _batch(scenario):
    lines = batch_lines(scenario) + ["exit"]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


DOS_DEFAULTS = {"xms": "true", "ems": "true", "umb": "true", "keyboardlayout": "auto"}


def _config(machine, dos_settings=None):
    dos = dict(DOS_DEFAULTS, **(dos_settings or {}))
    return "\n".join([
        "[sdl]", "fullscreen=false", "output=surface", "autolock=false",
        "[dosbox]", f"machine={machine}", "memsize=16",
        "[render]", "frameskip=0", "aspect=false",
        "[cpu]", "core=normal", "cycles=max",
        "[mixer]", "nosound=true",
        "[speaker]", "pcspeaker=false", "tandy=off", "disney=false",
        "[sblaster]", "sbtype=none", "oplmode=none",
        "[gus]", "gus=false",
        "[midi]", "mpu401=none", "mididevice=none",
        "[serial]", "serial1=disabled", "serial2=disabled", "serial3=disabled", "serial4=disabled",
        "[dos]", *[f"{key}={value}" for key, value in dos.items()],
        "[autoexec]", "",
    ])


def prepare(scenario, build_dir, work_dir):
    """Fills work_dir with the programs, the scenario's files, KEYS.TXT, RUN.BAT and the conf."""
    build = _find_build(build_dir)
    if os.path.exists(work_dir):
        shutil.rmtree(work_dir)
    drive = os.path.join(work_dir, "c")
    os.makedirs(drive)
    for tool in TOOLS + (getattr(scenario, "program", None) or "KOV.COM",):
        shutil.copy(os.path.join(build, tool), os.path.join(drive, tool))
    if getattr(scenario, "readonly", False):
        os.makedirs(os.path.join(work_dir, "d"))
        program = getattr(scenario, "program", None) or "KOV.COM"
        shutil.copy(os.path.join(build, program), os.path.join(work_dir, "d", program))
    for directory in getattr(scenario, "dirs", None) or []:
        os.makedirs(_host_path(drive, directory), exist_ok=True)
    for name, content in (getattr(scenario, "files", None) or {}).items():
        path = _host_path(drive, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as handle:
            handle.write(content)
    with open(os.path.join(drive, "KEYS.TXT"), "wb") as handle:
        handle.write(bytes(scenario.keys))
    with open(os.path.join(drive, "RUN.BAT"), "wb") as handle:
        handle.write(_batch(scenario))
    conf = os.path.join(work_dir, "dosbox.conf")
    with open(conf, "w") as handle:
        handle.write(_config(getattr(scenario, "machine", None) or "svga_s3", getattr(scenario, "dosbox", None)))
    return drive, conf


def run_dosbox(work_dir, drive, conf, label):
    """Runs C:\\RUN.BAT in DOSBox with its own configuration directory; returns its log.  A
    directory d beside the drive becomes D:, a read-only CD-ROM drive."""
    home = os.path.join(work_dir, "home")
    os.makedirs(home, exist_ok=True)
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home,
                       SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    command = ["dosbox", "-conf", conf, "-c", f"mount c {drive}"]
    cdrom = os.path.join(work_dir, "d")
    if os.path.isdir(cdrom):
        command += ["-c", f"mount d {cdrom} -t cdrom"]
    command += ["-c", "c:", "-c", "RUN.BAT"]
    try:
        completed = subprocess.run(command, env=environment, cwd=work_dir, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   timeout=TIMEOUT_SECONDS)
        return completed.stdout.decode("latin-1", "replace")
    except subprocess.TimeoutExpired as expired:
        log = (expired.stdout or b"").decode("latin-1", "replace")
        raise RuntimeError(f"{label}: DOSBox did not finish within {TIMEOUT_SECONDS} s "
                           f"(KOV waiting for keys, or hung)\n{log[-2000:]}") from None


def run(scenario, build_dir, work_dir):
    drive, conf = prepare(scenario, build_dir, work_dir)
    log = run_dosbox(work_dir, drive, conf, scenario.name)

    def read(name):
        path = os.path.join(drive, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as handle:
            return handle.read()

    final = read("SCREEN.BIN")
    if final is None or len(final) != FRAME_SIZE:
        raise RuntimeError(f"{scenario.name}: no screen dump after the run\n{log[-2000:]}")
    status_text = (read("STATUS.TXT") or b"").decode("ascii", "replace").strip()
    if not status_text.startswith("S"):
        raise RuntimeError(f"{scenario.name}: no exit status after the run\n{log[-2000:]}")
    frames_data = read("FRAMES.BIN") or b""
    frames = [frames_data[i:i + FRAME_SIZE] for i in range(0, len(frames_data) - FRAME_SIZE + 1, FRAME_SIZE)]
    dv = read("DV.BIN") if getattr(scenario, "desqview", False) else None
    tall = read("TALL.BIN")
    if tall is None or len(tall) != FRAME_SIZE + 3:
        raise RuntimeError(f"{scenario.name}: no dump of the rows below 25 after the run\n{log[-2000:]}")
    return dict(final=final, frames=frames, status=int(status_text[1:]), dv=dv, tall=tall)
