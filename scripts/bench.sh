#!/usr/bin/env bash
# Runs every benchmark program and prints its figures. The cloud benchmarks get the emulators.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNA_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --target benchmarks
state=$(mktemp -d /tmp/vorna-bench.XXXXXX)
trap '"$root/scripts/emulators.sh" stop "$state"; rm -rf "$state"' EXIT
"$root/scripts/emulators.sh" start "$state" --free-ports
# shellcheck disable=SC1091
. "$state/env"
# The live benchmark restarts an emulator of its own under an open agenda.
VORNA_FIRESTORE_JAR=$(dpkg -L google-cloud-cli-firestore-emulator 2>/dev/null | grep 'cloud-firestore-emulator.jar$' | head -n 1 || true)
export VORNA_FIRESTORE_JAR
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  # Lines as they come, so a log shows how far a benchmark got; a hang ends the run with its name.
  if ! QT_QPA_PLATFORM=offscreen timeout 1500 stdbuf -oL "$b"; then
    echo "$(basename "$b") failed or ran longer than 25 minutes" >&2
    exit 1
  fi
done
