#!/bin/sh
# Starts KOV.COM in a DOSBox window, from a scratch copy of the build.
build=${1:-build/dos}
work=$(mktemp -d)
cp "$build/KOV.COM" "$work/"
[ -f docs/KOVSETUP.DAT ] && cp docs/KOVSETUP.DAT "$work/"
exec dosbox -c "mount c $work" -c "c:" -c "KOV.COM"
