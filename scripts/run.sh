#!/usr/bin/env bash
# Starts the local Firebase stack and opens Vorna against it. The owner's accounts and documents
# stay in .local/data between runs: exported every 30 s while the window is open, and once more
# whichever way the run ends (the window closed, Ctrl+C, a termination request, the terminal
# closed), before the emulators stop.
#
#   scripts/run.sh [--data DIR] [--state DIR] [--free-ports] [--no-build] [ROUTE]
#
# The defaults are .local/data, .local/run and the ports 8080 (Firestore) and 9099 (Auth);
# the options let a test run a copy of its own. The booking service runs beside them on
# 127.0.0.1:8787 (VORNA_BOOKING_PORT), and the window's booking page and shared link point at it
# unless NEXT_PUBLIC_VORNA_API / NEXT_PUBLIC_RESERVAS_URL are set already. A ROUTE such as
# /reservar/?n=mi-barberia opens the window there instead of the welcome screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNA_BUILD_DIR:-$root/build}
# shellcheck source=scripts/polling.sh
. "$root/scripts/polling.sh"
data="$root/.local/data"
state="$root/.local/run"
ports=()
compile=1
route=()
while [ $# -gt 0 ]; do
  case $1 in
    /*) route=("$1") ;;
    --data) data=$2; shift ;;
    --state) state=$2; shift ;;
    --free-ports) ports=(--free-ports) ;;
    --no-build) compile=0 ;;
    *) echo "run: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if [ $compile -eq 1 ]; then
  "$root/scripts/deps.sh"
  "$root/scripts/build.sh"
fi

mkdir -p "$state"
# A run that was killed may have left its emulators running: save what they hold and stop them.
"$root/scripts/emulators.sh" stop "$state" 2>/dev/null || true
# ... and its booking service.
if [ -f "$state/booking.pid" ]; then
  old_booking=$(cat "$state/booking.pid")
  # Only if that process is still a booking service (the number may have been reused).
  if [ "$(ps -p "$old_booking" -o comm= 2>/dev/null)" = "vorna-booking" ]; then
    kill -TERM "$old_booking" 2>/dev/null || true
  fi
  rm -f "$state/booking.pid"
fi

window=""
booking=""
finish() { # status [signal]
  local status=$1 signal=${2:-} i
  trap - EXIT
  trap '' INT TERM HUP
  set +e
  # A closed terminal takes the output with it; the rest goes to the log.
  [ "$signal" = HUP ] && exec >> "$state/run.log" 2>&1
  [ -n "$signal" ] && echo "run: SIG$signal received, closing Vorna and saving the data"
  if [ -n "$window" ] && kill -0 "$window" 2>/dev/null; then
    kill -TERM "$window" 2>/dev/null
    # A busy machine may take a while to close it; only a window that hangs is killed.
    for ((i = 0; i < 600; i++)); do kill -0 "$window" 2>/dev/null || break; pause 0.1; done
    kill -KILL "$window" 2>/dev/null
  fi
  if [ -n "$window" ]; then
    wait "$window"
    echo "run: the window closed with status $?"
    rm -f "$state/window.pid"
  fi
  if [ -n "$booking" ]; then
    kill -TERM "$booking" 2>/dev/null
    wait "$booking" 2>/dev/null
    rm -f "$state/booking.pid"
  fi
  "$root/scripts/emulators.sh" stop "$state"
  exit "$status"
}
trap 'finish $?' EXIT
trap 'finish 130 INT' INT
trap 'finish 143 TERM' TERM
trap 'finish 129 HUP' HUP

"$root/scripts/emulators.sh" start "$state" --data "$data" "${ports[@]}"
# shellcheck disable=SC1091
. "$state/env"
# With --free-ports the booking service takes a free port too, named by its listening line.
booking_port=${VORNA_BOOKING_PORT:-8787}
[ ${#ports[@]} -gt 0 ] && booking_port=${VORNA_BOOKING_PORT:-0}
if [ -x "$build/services/bookingapi/vorna-booking" ]; then
  "$build/services/bookingapi/vorna-booking" --host 127.0.0.1 --port "$booking_port" \
    > "$state/booking.log" 2>&1 &
  booking=$!
  echo "$booking" > "$state/booking.pid"
  api=""
  # Its listening line says it is ready; the bound only ends a service that hangs without it.
  for ((i = 0; i < 1200; i++)); do
    # The service's shell may not have opened the log yet.
    [ -f "$state/booking.log" ] && while IFS= read -r line; do
      [[ $line =~ listening\ on\ (http://[0-9.:]+) ]] && { api=${BASH_REMATCH[1]}; break; }
    done < "$state/booking.log"
    [ -n "$api" ] || ! kill -0 "$booking" 2>/dev/null && break
    pause 0.1
  done
  if [ -n "$api" ]; then
    export NEXT_PUBLIC_VORNA_API=${NEXT_PUBLIC_VORNA_API:-$api}
    export NEXT_PUBLIC_RESERVAS_URL=${NEXT_PUBLIC_RESERVAS_URL:-$api/reservar/}
    echo "run: booking service on $api (log: $state/booking.log)"
  else
    echo "run: the booking service did not start; see $state/booking.log" >&2
  fi
else
  echo "run: the booking service is not built yet (services/bookingapi/vorna-booking is missing)." >&2
fi
if [ ! -x "$build/host/vorna" ]; then
  echo "run: the window is not built yet (host/vorna is missing); the local cloud is running." >&2
  echo "run: press Ctrl+C to stop it." >&2
  sleep infinity &
  window=$!
  wait "$window"
fi
# The window runs in the background so that a signal reaches the traps above at once.
"$build/host/vorna" "${route[@]}" &
window=$!
echo "$window" > "$state/window.pid"
wait "$window" && status=0 || status=$?
window=""
rm -f "$state/window.pid"
echo "run: the window closed with status $status"
finish "$status"
