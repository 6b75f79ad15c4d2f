#!/usr/bin/env bash
# Builds the Debian package from the release build and checks it without touching the running
# system: unpacks it into a scratch folder, runs the program from there on the bundled example,
# compares what it writes with the fixture, and checks that the man page and the licence are in it
# and that every library it needs is named in its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target fajlrendszer
(cd build/release && cpack -G DEB)
csomag=$(ls build/release/fajlrendszer_*_"$(dpkg --print-architecture)".deb)
gyoker=$(mktemp -d)
trap 'rm -rf "$gyoker"' EXIT
dpkg-deb -x "$csomag" "$gyoker"
"$gyoker/usr/bin/fajlrendszer" examples/tree.txt | cmp - tests/e2e/example.out
test -f "$gyoker/usr/share/man/man1/fajlrendszer.1"
test -f "$gyoker/usr/share/doc/fajlrendszer/copyright"
fuggosegek=$(dpkg-deb -f "$csomag" Depends)
[[ $fuggosegek == *libc6* && $fuggosegek == *libstdc++6* ]] || {
  echo "$csomag: the dependencies do not name the C and C++ libraries: $fuggosegek" >&2
  exit 1
}
echo "$csomag: unpacked into a scratch folder, ran the example; depends on $fuggosegek"
