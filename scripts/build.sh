#!/usr/bin/env bash
# Configures (once) and builds Vorna with Ninja into build/.
#
# A new build directory is configured with Debian's clang 14 when it is installed (scripts/deps.sh
# installs it): on this code it compiles in about two thirds of g++'s time, which is most of a
# first run's wait. VORNA_CXX names another compiler; g++ builds the same sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNA_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  compiler=${VORNA_CXX:-}
  if [ -z "$compiler" ] && command -v clang++-14 > /dev/null; then compiler=clang++-14; fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    ${compiler:+-DCMAKE_CXX_COMPILER="$compiler"} > /dev/null
fi
cmake --build "$build" -j "$(nproc)" "$@"
