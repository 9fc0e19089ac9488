#!/usr/bin/env bash
# Screenshot tour: builds Vorna, starts the local Firebase stack on free ports, signs up demo
# owners with a business, appointments and closures, and writes PNGs of every screen at
# 1280 x 820 and 390 x 844 into the folder given (default: screenshots/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNA_BUILD_DIR:-$root/build}
out=${1:-$root/screenshots}
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --target vorna_tour

state=$(mktemp -d /tmp/vorna-tour.XXXXXX)
trap '"$root/scripts/emulators.sh" stop "$state"; rm -rf "$state"' EXIT
"$root/scripts/emulators.sh" start "$state" --free-ports
# shellcheck disable=SC1091
. "$state/env"
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/tour/vorna_tour" "$out"
echo "tour: $(ls "$out"/*.png | wc -l) pictures in $out"
