#!/bin/sh
# Installs what building KOV needs, when it is missing: `run` what builds and runs kov,
# `test` (the default) that and what builds KOV.COM and runs every test.
# As root it runs apt-get; otherwise it prints the apt-get line to run and stops.
# The package names are Debian 12's.
#   sh tools/setup.sh [run|test]

# One package a line.
run_packages="
g++
cmake
ninja-build
make
libvterm-dev
"
test_packages="
g++-multilib
python3
tmux
dosbox
libgtest-dev
clang
libclang-rt-14-dev
console-data
groff-base
qemu-system-x86
mtools
dosfstools
"

case ${1:-test} in
run) packages=$run_packages ;;
test) packages="$run_packages $test_packages" ;;
*) echo "usage: sh tools/setup.sh [run|test]" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing"
    apt-get update -qq || exit 1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null || exit 1
else
    echo "KOV needs these packages:$missing"
    echo "Run: sudo apt-get install -y$missing"
    exit 1
fi
