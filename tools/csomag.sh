#!/usr/bin/env bash
# Builds the Debian package from the release build, installs it with dpkg, runs the installed
# program on the bundled example and compares what it writes with the fixture, then removes the
# package again. Needs root, or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
rendszergazda=()
[[ $(id -u) -eq 0 ]] || rendszergazda=(sudo)

cmake --preset release >/dev/null
cmake --build --preset release --target fajlrendszer
(cd build/release && cpack -G DEB)
csomag=$(ls build/release/fajlrendszer_*_"$(dpkg --print-architecture)".deb)
"${rendszergazda[@]}" dpkg -i "$csomag"
trap '"${rendszergazda[@]}" dpkg -r fajlrendszer' EXIT
/usr/bin/fajlrendszer examples/tree.txt | cmp - tests/e2e/example.out
test -f /usr/share/man/man1/fajlrendszer.1
test -f /usr/share/doc/fajlrendszer/copyright
echo "$csomag: installed, ran the example, removed"
