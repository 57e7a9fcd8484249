"""Runs one scenario on the host build: kov in a pseudo-terminal, through kov_host_driver.

    run(scenario, build_dir, work_dir) -> dict(final=bytes, frames=[bytes, ...], status=int,
                                               dv=None)

The scenario's files go into work_dir/c, which is kov's current directory and the user's home
(HOME, where the host looks for KOVSETUP.DAT), under their DOS names in lower case (the host
matches a name in its exact case only, so a scenario for both builds types them in lower
case); kov itself is copied there too, so the directory of the running program is the
scenario's directory as it is on DOS.  Drive C: is the host's root, so "C:\\" at the start of an env value stands for
that directory, in DOS form; "$DRIVE" stands for it as a host path (for HOME, say).  The DOS key bytes become what a terminal sends: Enter "\\r", Backspace DEL,
0 and a scan code an escape sequence.  As on DOS there is one frame per key byte read: an
extended key (two bytes) has its frame twice.  status is None when kov did not end in time
(then error says so).
"""
import os
import re
import shutil
import subprocess

from scenario import FRAME_SIZE, Terminal, split_keys

TIMEOUT_SECONDS = 20
DRIVE_ROOT = re.compile(r"(?i)C:\\")

SEQUENCES = {
    71: b"\x1b[H", 72: b"\x1b[A", 73: b"\x1b[5~", 75: b"\x1b[D", 77: b"\x1b[C", 79: b"\x1b[F",
    80: b"\x1b[B", 81: b"\x1b[6~", 82: b"\x1b[2~", 83: b"\x1b[3~",
    59: b"\x1bOP", 60: b"\x1bOQ", 61: b"\x1bOR", 62: b"\x1bOS", 63: b"\x1b[15~", 64: b"\x1b[17~",
    65: b"\x1b[18~", 66: b"\x1b[19~", 67: b"\x1b[20~", 68: b"\x1b[21~", 15: b"\x1b[Z",
}


def terminal_bytes(key):
    """What a terminal sends for one DOS key (one byte, or 0 and a scan code)."""
    if len(key) == 2:
        if key[1] not in SEQUENCES:
            raise ValueError(f"no terminal key sends scan code {key[1]}")
        return SEQUENCES[key[1]]
    byte = key[0]
    if byte == 8:
        return b"\x7f"
    if byte >= 0x80:
        return bytes([byte]).decode("cp437").encode("utf-8")
    return bytes([byte])


def _find(build_dir, name):
    for candidate in (build_dir, os.path.join(build_dir, "host")):
        path = os.path.join(candidate, name)
        if os.path.isfile(path):
            return path
    raise FileNotFoundError(f"{name} not found in {build_dir} or {build_dir}/host")


def _host_name(drive, dos_name):
    return os.path.join(drive, *[part.lower() for part in dos_name.split("\\") if part])


def _dos_form(path):
    return "C:" + os.path.abspath(path).replace("/", "\\")


def run(scenario, build_dir, work_dir):
    kov = _find(build_dir, "kov")
    driver = os.environ.get("KOV_HOST_DRIVER") or _find(build_dir, "kov_host_driver")
    if os.path.exists(work_dir):
        shutil.rmtree(work_dir)
    drive = os.path.join(work_dir, "c")
    out = os.path.join(work_dir, "out")
    os.makedirs(drive)
    os.makedirs(out)
    shutil.copy(kov, os.path.join(drive, "kov"))
    for directory in scenario.dirs:
        os.makedirs(_host_name(drive, directory), exist_ok=True)
    for name, content in scenario.files.items():
        path = _host_name(drive, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as handle:
            handle.write(content)

    # A Terminal item is sent in one write and read as one frame.
    keys = []
    for item in scenario.key_list:
        keys += [item] if isinstance(item, Terminal) else split_keys(item)
    keys_file = os.path.join(work_dir, "keys.txt")
    with open(keys_file, "w") as handle:
        for key in keys:
            sent = bytes(key) if isinstance(key, Terminal) else terminal_bytes(key)
            handle.write(" ".join(f"{b:02x}" for b in sent) + "\n")

    # The driver waits 100 ms of quiet before each key, so a long scenario needs that on top.
    timeout = TIMEOUT_SECONDS + len(keys) // 10
    command = [driver, "--kov", os.path.join(drive, "kov"), "--cwd", drive, "--out", out,
               "--keys", keys_file, "--timeout", str(timeout)]
    root = _dos_form(drive) + "\\"
    command += ["--env", f"HOME={drive}"]
    for name, value in scenario.env:
        if value is None:
            command += ["--unset", name]
        else:
            value = DRIVE_ROOT.sub(lambda m: root, value).replace("$DRIVE", drive)
            command += ["--env", f"{name}={value}"]
    if scenario.machine == "hercules":
        command += ["--env", "NO_COLOR=1"]
    subprocess.run(command, check=True, timeout=timeout + 10, stdin=subprocess.DEVNULL)

    def read(name):
        with open(os.path.join(out, name), "rb") as handle:
            return handle.read()

    final = read("final.bin")
    if len(final) != FRAME_SIZE:
        raise RuntimeError(f"{scenario.name}: the driver wrote no screen")
    frames = []
    for index, key in enumerate(keys):
        path = os.path.join(out, f"frame-{index + 1:03d}.bin")
        if not os.path.exists(path):
            break
        frame = read(os.path.basename(path))
        frames += [frame] * (1 if isinstance(key, Terminal) else len(key))
    status_text = read("status").decode().strip()
    result = dict(final=final, frames=frames, status=None, dv=None)
    if status_text == "timeout":
        result["error"] = f"kov did not end within {timeout} s (waiting for keys, or hung)"
    else:
        result["status"] = int(status_text)
    return result
