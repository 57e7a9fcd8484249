#!/bin/sh
# Makes docs/img/NAME.png from each docs/screenshots/NAME.scn: the scenario runs on KOV.COM
# in DOSBox through the test harness, its checks must hold (so a picture never shows a
# broken screen), and the screen its first check looks at is rendered.
#
#     tools/screenshots.sh [build/dos]
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dos}
[ -f "$BUILD_DIR/KOV.COM" ] || { echo "screenshots: $BUILD_DIR/KOV.COM not found (make dos)" >&2; exit 1; }
command -v dosbox >/dev/null || { echo "screenshots: dosbox is not installed (make setup)" >&2; exit 1; }
mkdir -p docs/img
exec python3 - "$BUILD_DIR" docs/screenshots/*.scn <<'EOF'
import concurrent.futures
import os
import shutil
import sys
import tempfile

sys.path[:0] = ["tests/e2e", "tools"]
import dosbox_runner  # noqa: E402
import render_dump  # noqa: E402
import scenario as scenarios  # noqa: E402

build_dir, paths = sys.argv[1], sys.argv[2:]
glyphs = render_dump.load_font()


def shoot(path):
    scenario = scenarios.parse(path)
    work = tempfile.mkdtemp(prefix="kov-shot-")
    try:
        result = dosbox_runner.run(scenario, build_dir, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failures = scenarios.evaluate(scenario, result)
    which = scenario.checks[0].screen if scenario.checks else "final"
    frame = scenarios._screen(result, which)
    if failures or frame is None:
        return path, None, failures or [f"no screen {which}"], result, frame
    target = os.path.join("docs", "img", os.path.splitext(os.path.basename(path))[0] + ".png")
    with open(target, "wb") as handle:
        handle.write(render_dump.render_png(frame, glyphs))
    return path, target, [], result, frame


failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
    for path, target, failures, result, frame in pool.map(shoot, paths):
        if target:
            print(f"  {target}  ({scenarios.parse(path).name})")
            continue
        failed += 1
        print(f"FAIL {path}: the screen is not what the picture should show; no PNG written")
        for failure in failures:
            print("    " + failure.replace("\n", "\n    "))
        if frame is not None:
            print(scenarios.render(frame))
sys.exit(1 if failed else 0)
EOF
