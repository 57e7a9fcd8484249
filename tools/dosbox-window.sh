#!/bin/sh
# Starts KOV.COM in a DOSBox window, from a scratch copy of the build laid out as the
# sample KOVSETUP.DAT expects: KOV.COM, KOVSETUP.DAT and the manual as KOV.TXT in C:\KOV.
build=${1:-build/dos}
work=$(mktemp -d)
mkdir "$work/KOV"
cp "$build/KOV.COM" "$work/KOV/"
[ -f docs/KOVSETUP.DAT ] && cp docs/KOVSETUP.DAT "$work/KOV/"
python3 tools/make_dist.py --text "$work/KOV/KOV.TXT" || exit 1
exec dosbox -c "mount c $work" -c "c:" -c "C:\\KOV\\KOV.COM"
