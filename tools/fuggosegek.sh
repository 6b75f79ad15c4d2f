#!/usr/bin/env bash
# Installs those of the Debian packages named as arguments that are missing, as root or through
# sudo; the package lists are refreshed only when an install fails without it. With no arguments:
# what the build, the tests, the fuzz targets and the benchmarks need.
set -euo pipefail
csomagok=("$@")
((${#csomagok[@]} > 0)) || csomagok=(build-essential clang libclang-rt-14-dev cmake ninja-build
  libgtest-dev libbenchmark-dev valgrind libedit-dev groff-base)
hianyzo=()
for c in "${csomagok[@]}"; do
  dpkg-query -W -f '${Status}' "$c" 2>/dev/null | grep -q ' installed$' || hianyzo+=("$c")
done
((${#hianyzo[@]} > 0)) || exit 0
rendszergazda=()
[[ $(id -u) -eq 0 ]] || rendszergazda=(sudo)
telepit=("${rendszergazda[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q
         --no-install-recommends "${hianyzo[@]}")
"${telepit[@]}" || { "${rendszergazda[@]}" apt-get update -q && "${telepit[@]}"; }
