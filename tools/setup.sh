#!/bin/sh
# Installs what building and testing KOV needs, when it is missing.
# As root it runs apt-get; otherwise it prints the apt-get line to run.
packages="g++ tmux g++-multilib cmake ninja-build make python3 dosbox libvterm-dev libgtest-dev clang libclang-rt-14-dev console-data qemu-system-x86 mtools dosfstools"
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
