#!/usr/bin/env bash
# Runs the whole test suite several times in a row while another process keeps both cores busy,
# and passes only if every run passes without a test needing its second attempt.
#
#   scripts/test-under-load.sh [runs] [ctest arguments...]     (3 runs by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNA_BUILD_DIR:-$root/build}
runs=${1:-3}
[ $# -gt 0 ] && shift

"$root/scripts/deps.sh"
"$root/scripts/build.sh"

stress-ng --cpu "$(nproc)" --timeout 0 --quiet &
hog=$!
trap 'kill "$hog" 2>/dev/null || true; wait "$hog" 2>/dev/null || true' EXIT

steady=0
for run in $(seq 1 "$runs"); do
  echo "== run $run of $runs under a CPU hog on every core"
  if "$root/scripts/test.sh" "$@" && grep -qx 'flaky: none' "$build/test-figures.txt"; then
    steady=$((steady + 1))
  fi
done
echo "under load: $steady of $runs runs passed with flaky: none"
[ "$steady" -eq "$runs" ]
