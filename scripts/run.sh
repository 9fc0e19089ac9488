#!/usr/bin/env bash
# Starts the local Firebase stack (data kept in .local/ between runs) and opens Vorna against it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNA_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"

state="$root/.local/run"
"$root/scripts/emulators.sh" stop "$state" 2>/dev/null || true
trap '"$root/scripts/emulators.sh" stop "$state"' EXIT
"$root/scripts/emulators.sh" start "$state" --data "$root/.local/data"
# shellcheck disable=SC1091
. "$state/env"
if [ ! -x "$build/host/vorna" ]; then
  echo "run: the window is not built yet (host/vorna is missing); the local cloud is running." >&2
  echo "run: press Ctrl+C to stop it." >&2
  while true; do sleep 3600; done
fi
"$build/host/vorna"
