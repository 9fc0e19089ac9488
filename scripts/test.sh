#!/usr/bin/env bash
# Builds everything and runs every test through CTest, with the local Firebase stack started
# once for the run on free ports and stopped afterwards. Extra arguments go to ctest
# (for example: scripts/test.sh -L domain).
#
# A test that fails is run once more, alone with the others that failed, and the run fails only
# if it fails again; every run ends with the line "flaky: none" or "flaky: " and the names of the
# tests that needed that second attempt, then "times: build N s, tests N s". Both lines are also
# kept in build/test-figures.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNA_BUILD_DIR:-$root/build}
mkdir -p "$build"

"$root/scripts/deps.sh" build
# What only the tests need (Chromium, Java, the pinned npm tools) installs while the code compiles.
tools_log=$(mktemp /tmp/vorna-tools.XXXXXX)
"$root/scripts/deps.sh" run > "$tools_log" 2>&1 &
tools_pid=$!

build_started=$(date +%s)
"$root/scripts/build.sh"
build_seconds=$(( $(date +%s) - build_started ))
if ! wait "$tools_pid"; then
  cat "$tools_log" >&2
  echo "test: installing what the tests need failed" >&2
  exit 1
fi
cat "$tools_log"; rm -f "$tools_log"

# Tests start many short-lived Firestore emulators (this one, and the whole-stack tests' own):
# the quick compiler alone starts them on a third of the processor time.
export VORNA_EMULATOR_QUICK=1
state=$(mktemp -d /tmp/vorna-emulators.XXXXXX)
cleanup() { "$root/scripts/emulators.sh" stop "$state" || true; rm -rf "$state"; }
trap cleanup EXIT
"$root/scripts/emulators.sh" start "$state" --free-ports
# shellcheck disable=SC1091
. "$state/env"

# The booking service tests start this executable.
export VORNA_BOOKING_EXE=${VORNA_BOOKING_EXE:-$build/services/bookingapi/vorna-booking}

cd "$build"
tests_started=$(date +%s)
status=0
ctest --output-on-failure -j 2 "$@" || status=$?
flaky=()
failed_log=Testing/Temporary/LastTestsFailed.log
if [ "$status" -ne 0 ] && [ -s "$failed_log" ]; then
  mapfile -t failed < <(sed 's/^[0-9]*://' "$failed_log")
  pattern="^($(IFS='|'; echo "${failed[*]}"))\$"
  echo "test: running once more: ${failed[*]}"
  status=0
  ctest --output-on-failure -j 2 -R "$pattern" || status=$?
  still=()
  if [ "$status" -ne 0 ] && [ -s "$failed_log" ]; then
    mapfile -t still < <(sed 's/^[0-9]*://' "$failed_log")
  fi
  for name in "${failed[@]}"; do
    case " ${still[*]} " in *" $name "*) ;; *) flaky+=("$name") ;; esac
  done
  [ ${#still[@]} -gt 0 ] && echo "test: failed twice: ${still[*]}"
fi
tests_seconds=$(( $(date +%s) - tests_started ))

{
  if [ ${#flaky[@]} -eq 0 ]; then echo "flaky: none"; else echo "flaky: ${flaky[*]}"; fi
  echo "times: build $build_seconds s, tests $tests_seconds s"
} | tee "$build/test-figures.txt"
exit "$status"
