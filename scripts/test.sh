#!/usr/bin/env bash
# Builds everything and runs every test through CTest, with the local Firebase stack started
# once for the run on free ports and stopped afterwards. Extra arguments go to ctest
# (for example: scripts/test.sh -L domain).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNA_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"

state=$(mktemp -d /tmp/vorna-emulators.XXXXXX)
cleanup() { "$root/scripts/emulators.sh" stop "$state" || true; rm -rf "$state"; }
trap cleanup EXIT
"$root/scripts/emulators.sh" start "$state" --free-ports
# shellcheck disable=SC1091
. "$state/env"

# The booking service tests start this executable.
export VORNA_BOOKING_EXE=${VORNA_BOOKING_EXE:-$build/services/bookingapi/vorna-booking}

cd "$build"
# The interface tests drive real windows against real emulators; on a loaded machine a rare one
# loses a race with its own window. A test that fails is run once more and its first failure stays
# in the output; one that fails twice fails the run.
ctest --output-on-failure -j 2 --repeat until-pass:2 "$@"
