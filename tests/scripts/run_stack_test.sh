#!/usr/bin/env bash
# The local run keeps its data whichever way it ends. Starts scripts/run.sh (the emulators and
# the window, offscreen) on free ports with a data folder of its own and signs up owners with a
# business through the emulators' REST APIs. Two parts, each with its own data folder, so they
# can run side by side:
#   signals  ends the run as a person would: Ctrl+C (SIGINT to the run's whole process group), a
#            termination request (SIGTERM to the run alone) and a closed terminal (SIGHUP to the
#            group). After each end the window has closed with status 0, the emulators are gone,
#            and the next run finds every business made so far and lets its owner sign in with
#            the same password.
#   crash    a run whose processes are all killed outright finds the business saved by the
#            periodic export.
#
#   run_stack_test.sh signals|crash
set -uo pipefail
part=${1:-}
case $part in
  signals|crash) ;;
  *) echo "usage: run_stack_test.sh signals|crash" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/polling.sh
. "$root/scripts/polling.sh"
export VORNA_BUILD_DIR=${VORNA_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
unset FIRESTORE_EMULATOR_HOST FIREBASE_AUTH_EMULATOR_HOST VORNA_PROJECT_ID

work=$(mktemp -d /tmp/vorna-runstack.XXXXXX)
data=$work/data
state=$work/run
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
run=""

cleanup() {
  local i
  if [ -n "$run" ] && kill -0 "$run" 2>/dev/null; then
    kill -TERM "$run" 2>/dev/null
    for ((i = 0; i < 300; i++)); do kill -0 "$run" 2>/dev/null || break; pause 0.1; done
    kill -KILL -- "-$run" 2>/dev/null
  fi
  bash "$root/scripts/emulators.sh" stop "$state" > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in run.out run/keeper.log run/firestore.log run/auth.log; do
    [ -f "$work/$log" ] && { echo "--- $log" >&2; tail -n 15 "$work/$log" >&2; }
  done
  exit 1
}

# Waits for a command to succeed. The bound only ends a wait that has already failed (a process
# that hangs); on a busy machine the stack may take minutes to start, so it is generous.
within() {
  local limit=$1 i; shift
  for ((i = 0; i < limit * 10; i++)); do "$@" && return 0; pause 0.1; done
  return 1
}

# True once the window catches SIGHUP, SIGINT and SIGTERM (bits 1, 2 and 15 of SigCgt). Until
# the run's child has become the window it still holds the run's own handlers, so its name counts.
catches_quit_signals() {
  local pid comm key value mask=""
  { read -r pid < "$state/window.pid"; } 2>/dev/null || return 1
  { read -r comm < "/proc/$pid/comm"; } 2>/dev/null || return 1
  [ "$comm" = vorna ] || return 1
  while read -r key value; do
    [ "$key" = SigCgt: ] && mask=$value
  done 2>/dev/null < "/proc/$pid/status"
  [ -n "$mask" ] && [ $(( 0x$mask & 0x4003 )) -eq $((0x4003)) ]
}

window_up_or_run_ended() { catches_quit_signals || gone "$run"; }

start_run() { # seconds between periodic exports
  rm -f "$state/window.pid" "$state/env"
  export VORNA_EXPORT_SECONDS=$1
  # A session of its own stands for the terminal: its process group is the foreground group.
  setsid bash "$root/scripts/run.sh" --data "$data" --state "$state" --free-ports --no-build \
    >> "$work/run.out" 2>&1 < /dev/null &
  run=$!
  # The run starts the emulators, the booking service and then the window: ready once the window
  # has installed its handlers; a run that ends before that has failed.
  within 600 window_up_or_run_ended
  gone "$run" && fail "the run ended before its window came up"
  catches_quit_signals || fail "the window did not come up catching SIGINT, SIGTERM and SIGHUP"
  # shellcheck disable=SC1091
  . "$state/env"
}

auth_call() { # method body
  curl -sf --max-time 10 -X POST -H 'Content-Type: application/json' \
    "http://$FIREBASE_AUTH_EMULATOR_HOST/identitytoolkit.googleapis.com/v1/accounts:$1?key=local" -d "$2"
}

document_url() {
  echo "http://$FIRESTORE_EMULATOR_HOST/v1/projects/$VORNA_PROJECT_ID/databases/(default)/documents/businesses/$1"
}

create_business() { # email name
  local reply uid token
  reply=$(auth_call signUp "{\"email\":\"$1\",\"password\":\"Clave-$1\",\"returnSecureToken\":true}") ||
    fail "sign-up of $1 refused"
  uid=$(jq -r .localId <<< "$reply"); token=$(jq -r .idToken <<< "$reply")
  curl -sf --max-time 10 -X PATCH -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    "$(document_url "$uid")?currentDocument.exists=false" \
    -d "{\"fields\":{\"name\":{\"stringValue\":\"$2\"},\"timezone\":{\"stringValue\":\"America/Panama\"}}}" > /dev/null ||
    fail "writing the business of $1 refused"
}

expect_business() { # email name
  local reply uid token stored
  reply=$(auth_call signInWithPassword "{\"email\":\"$1\",\"password\":\"Clave-$1\",\"returnSecureToken\":true}") ||
    fail "$1 cannot sign in after the restart"
  uid=$(jq -r .localId <<< "$reply"); token=$(jq -r .idToken <<< "$reply")
  stored=$(curl -sf --max-time 10 -H "Authorization: Bearer $token" "$(document_url "$uid")" | jq -r .fields.name.stringValue) ||
    fail "the business of $1 is missing after the restart"
  [ "$stored" = "$2" ] || fail "the business of $1 reads '$stored', expected '$2'"
}

# Gone once it has ended: a process the machine's first process has not reaped yet has ended too.
gone() { ! running "$1"; }
switched_from() { [ "$(readlink "$data/current")" != "$1" ]; }

# Ends the run with a signal and checks that everything closed in order.
end_run() { # signal target (group|run) expected-status
  local signal=$1 target=$2 expected=$3 fs_pid auth_pid
  fs_pid=$(cat "$state/firestore.pid"); auth_pid=$(cat "$state/auth.pid")
  if [ "$target" = group ]; then kill "-$signal" -- "-$run"; else kill "-$signal" "$run"; fi
  within 300 gone "$run" || fail "the run did not end after SIG$signal"
  wait "$run"; local status=$?
  run=""
  # A signal to the whole group reaches the window too; when it has closed by itself before the
  # run's trap fires, the run ends as after a closed window, with status 0.
  [ "$status" -eq "$expected" ] || { [ "$target" = group ] && [ "$status" -eq 0 ]; } ||
    fail "the run ended with status $status after SIG$signal, expected $expected"
  grep -qs "the window closed with status 0" "$work/run.out" "$state/run.log" || fail "the window did not close cleanly on SIG$signal"
  gone "$fs_pid" && gone "$auth_pid" || fail "the emulators still run after SIG$signal"
  [ -f "$data/current/firestore/firestore.overall_export_metadata" ] || fail "no Firestore export after SIG$signal"
  [ -f "$data/current/auth/firebase-export-metadata.json" ] || fail "no Auth export after SIG$signal"
  : > "$work/run.out"; rm -f "$state/run.log"
}

businesses=()
round() { # email name
  create_business "$1" "$2"
  businesses+=("$1|$2")
}
expect_all() {
  local entry
  for entry in "${businesses[@]}"; do expect_business "${entry%%|*}" "${entry#*|}"; done
}

if [ "$part" = signals ]; then
  # The periodic export is set beyond the length of a round, so what survives the signal rounds
  # was saved by the export on the way out.
  start_run 3600
  round ana@barberia.pa "Barbería Ana"
  end_run INT group 130

  start_run 3600
  expect_all
  round beto@barberia.pa "Peluquería Beto y Señora"
  end_run TERM run 143

  start_run 3600
  expect_all
  round carla@barberia.pa "Salón Carla"
  end_run HUP group 129

  start_run 3600
  expect_all
  echo "ok: the data survived SIGINT, SIGTERM and SIGHUP"
  exit 0
fi

# A crash: nothing gets the chance to save, so only the periodic export keeps the business.
start_run 3
round dora@barberia.pa "Barbería Dora"
# The first switch may come from an export that began before the write; the second cannot.
for _ in 1 2; do
  snapshot=$(readlink "$data/current")
  within 300 switched_from "$snapshot" || fail "no periodic export"
done
for name in keeper auth firestore window booking; do kill -KILL "$(cat "$state/$name.pid")" 2>/dev/null; done
kill -KILL "$run" 2>/dev/null
wait "$run" 2>/dev/null
run=""
rm -f "$state"/*.pid "$state/data_dir"
start_run 3600
expect_all
echo "ok: the periodic export kept the data through a crash"
end_run TERM run 143
