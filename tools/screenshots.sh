#!/bin/sh
# Makes docs/img/NAME.png from each docs/screenshots/NAME.scn: the scenario runs on KOV.COM
# in DOSBox through the test harness, its checks must hold (so a picture never shows a
# broken screen), and the screen its first check looks at is rendered.  Each session starts
# on the same date and time, so a run on an unchanged tree changes no picture.
#
#     tools/screenshots.sh [build/dos]
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dos}
[ -f "$BUILD_DIR/KOV.COM" ] || { echo "screenshots: $BUILD_DIR/KOV.COM not found (make dos)" >&2; exit 1; }
command -v dosbox >/dev/null || { echo "screenshots: dosbox is not installed (make setup)" >&2; exit 1; }
mkdir -p docs/img
exec python3 tools/screenshots.py "$BUILD_DIR" docs/screenshots/*.scn
