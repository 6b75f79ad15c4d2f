#!/usr/bin/env bash
# The program on other systems: builds it for Windows x86-64 (MinGW-w64, tests under wine) and Linux
# arm64 (tests under qemu-user), and for this machine with the portable scanning code only, and runs
# their tests. First installs the Debian packages they need, where any is missing (as root, or
# through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/fuggosegek.sh g++-mingw-w64-x86-64-posix wine wine64 g++-aarch64-linux-gnu qemu-user googletest

cmake --workflow --preset portable

# wine makes its configuration on its first start and says so on standard error: that happens
# here, not in a test that compares standard error.
export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineboot --init
wineserver --wait
cmake --workflow --preset windows

cmake --workflow --preset arm64
