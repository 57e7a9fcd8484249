#!/usr/bin/env python3
"""Makes docs/img/NAME.png from each docs/screenshots/NAME.scn: the scenario runs on KOV.COM
in DOSBox through the test harness, its checks must hold (so a picture never shows a broken
screen), and the screen its first check looks at is rendered.

    tools/screenshots.py BUILD_DIR SCENARIO...

Every session starts on the same date and time (PINCLOCK.COM runs before KOV), so a run on
an unchanged tree writes the same pictures again, byte for byte.
"""
import concurrent.futures
import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "tools")]
import dosbox_runner  # noqa: E402
import render_dump  # noqa: E402
import scenario as scenarios  # noqa: E402

# What PINCLOCK.COM sets, as the banner shows it.
PINNED = "Wednesday July 3, 1991  14:05"


def pinned(scenario, build_dir):
    """The scenario with the date and the clock set before KOV starts."""
    with open(os.path.join(build_dir, "PINCLOCK.COM"), "rb") as handle:
        scenario.files = dict(scenario.files or {}, **{"PINCLOCK.COM": handle.read()})
    scenario.before = ["C:\\PINCLOCK.COM"] + list(getattr(scenario, "before", None) or [])
    return scenario


def shoot(path, build_dir, glyphs):
    """Runs one scenario; returns (PNG bytes or None, failures, frame)."""
    scenario = pinned(scenarios.parse(path), build_dir)
    work = tempfile.mkdtemp(prefix="kov-shot-")
    try:
        result = dosbox_runner.run(scenario, build_dir, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failures = scenarios.evaluate(scenario, result)
    which = scenario.checks[0].screen if scenario.checks else "final"
    frame = scenarios._screen(result, which)
    if frame is not None and PINNED not in bytes(frame[0:160:2]).decode("cp437"):
        failures.append(f"row 1 does not show the pinned date {PINNED}")
    if failures or frame is None:
        return None, failures or [f"no screen {which}"], frame
    return render_dump.render_png(frame, glyphs), [], frame


def main(argv):
    build_dir, paths = argv[0], argv[1:]
    glyphs = render_dump.load_font()
    os.makedirs(os.path.join(ROOT, "docs", "img"), exist_ok=True)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for path, (png, failures, frame) in zip(paths, pool.map(lambda p: shoot(p, build_dir, glyphs), paths)):
            if png:
                target = os.path.join("docs", "img", os.path.splitext(os.path.basename(path))[0] + ".png")
                same = False
                if os.path.exists(os.path.join(ROOT, target)):
                    with open(os.path.join(ROOT, target), "rb") as handle:
                        same = handle.read() == png
                if not same:
                    with open(os.path.join(ROOT, target), "wb") as handle:
                        handle.write(png)
                print(f"  {target}  ({scenarios.parse(path).name}){'' if same else '  changed'}")
                continue
            failed += 1
            print(f"FAIL {path}: the screen is not what the picture should show; no PNG written")
            for failure in failures:
                print("    " + failure.replace("\n", "\n    "))
            if frame is not None:
                print(scenarios.render(frame))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
