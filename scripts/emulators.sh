#!/usr/bin/env bash
# Starts and stops the local Firebase stack: the Cloud Firestore emulator (Google's jar, Java 17)
# and the Auth emulator of the pinned firebase-tools. Both listen on 127.0.0.1 only.
#
#   scripts/emulators.sh start STATE_DIR [--free-ports] [--data DIR]
#   scripts/emulators.sh stop  STATE_DIR
#
# start writes STATE_DIR/env with the variables that point clients at the emulators
# (FIRESTORE_EMULATOR_HOST, FIREBASE_AUTH_EMULATOR_HOST, VORNA_PROJECT_ID) and returns once
# both answer. --free-ports picks unused ports instead of 8080/9099 so tests never collide with a
# running copy. --data keeps the accounts and documents in DIR between runs (imported on start,
# exported on stop).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
project=${VORNA_PROJECT_ID:-demo-vorna}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

wait_for() { # url pattern seconds
  local url=$1 pattern=$2 limit=$3 i=0
  while [ $i -lt $((limit * 10)) ]; do
    if curl -s --max-time 1 "$url" 2>/dev/null | grep -Eq "$pattern"; then return 0; fi
    sleep 0.1; i=$((i + 1))
  done
  return 1
}

start() {
  local state=$1; shift
  local free=0 data=""
  while [ $# -gt 0 ]; do
    case $1 in
      --free-ports) free=1 ;;
      --data) data=$2; shift ;;
      *) echo "emulators: unknown option $1" >&2; exit 2 ;;
    esac
    shift
  done
  mkdir -p "$state"
  state=$(cd "$state" && pwd)
  local fs_port=8080 auth_port=9099 hub_port=4400 log_port=4500
  if [ $free -eq 1 ]; then
    fs_port=$(free_port); auth_port=$(free_port); hub_port=$(free_port); log_port=$(free_port)
  fi

  local jar
  jar=$(dpkg -L google-cloud-cli-firestore-emulator | grep 'cloud-firestore-emulator.jar$' | head -n 1)
  java -Xmx512m -Duser.language=en -cp "$jar" com.google.cloud.datastore.emulator.firestore.CloudFirestore \
    --host 127.0.0.1 --port "$fs_port" --project_id "$project" --single_project_mode true \
    > "$state/firestore.log" 2>&1 &
  echo $! > "$state/firestore.pid"

  cat > "$state/firebase.json" <<JSON
{"emulators":{"auth":{"host":"127.0.0.1","port":$auth_port},"hub":{"host":"127.0.0.1","port":$hub_port},
 "logging":{"host":"127.0.0.1","port":$log_port},"ui":{"enabled":false},"singleProjectMode":true}}
JSON
  local extra=()
  if [ -n "$data" ]; then
    mkdir -p "$data/auth"
    extra+=(--export-on-exit "$data/auth")
    [ -f "$data/auth/firebase-export-metadata.json" ] && extra+=(--import "$data/auth")
  fi
  # firebase-tools finds its running hub through a file in the temporary folder, named after the
  # project; a folder per instance keeps parallel copies (tests, the app) from finding each other.
  mkdir -p "$state/tmp"
  (cd "$state" && CI=true TMPDIR="$state/tmp" exec "$root/firebase/node_modules/.bin/firebase" emulators:start --only auth \
     --project "$project" --config "$state/firebase.json" "${extra[@]}" > "$state/auth.log" 2>&1) &
  echo $! > "$state/auth.pid"

  if ! wait_for "http://127.0.0.1:$fs_port/" Ok 60; then
    echo "emulators: Cloud Firestore did not start; see $state/firestore.log" >&2; tail -n 20 "$state/firestore.log" >&2; stop "$state"; exit 1
  fi
  if ! wait_for "http://127.0.0.1:$auth_port/" '"ready": *true' 90; then
    echo "emulators: Auth did not start; see $state/auth.log" >&2; tail -n 20 "$state/auth.log" >&2; stop "$state"; exit 1
  fi

  # The access rules production relies on.
  python3 - "$root/firebase/firestore.rules" > "$state/rules.json" <<'PY'
import json, sys
print(json.dumps({"rules": {"files": [{"name": "firestore.rules", "content": open(sys.argv[1]).read()}]}}))
PY
  curl -sf -X PUT -H 'Content-Type: application/json' --data-binary @"$state/rules.json" \
    "http://127.0.0.1:$fs_port/emulator/v1/projects/$project:securityRules" > /dev/null

  if [ -n "$data" ] && [ -f "$data/firestore.json" ]; then
    python3 "$root/scripts/firestore_dump.py" load "127.0.0.1:$fs_port" "$project" "$data/firestore.json"
  fi
  [ -n "$data" ] && echo "$data" > "$state/data_dir"

  cat > "$state/env" <<ENV
export FIRESTORE_EMULATOR_HOST=127.0.0.1:$fs_port
export FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:$auth_port
export VORNA_PROJECT_ID=$project
export NEXT_PUBLIC_FIREBASE_PROJECT_ID=$project
export NEXT_PUBLIC_FIREBASE_EMULATOR=1
ENV
  echo "emulators: Firestore on 127.0.0.1:$fs_port, Auth on 127.0.0.1:$auth_port (project $project)"
}

stop() {
  local state=$1
  [ -d "$state" ] || return 0
  if [ -f "$state/data_dir" ] && [ -f "$state/env" ]; then
    # shellcheck disable=SC1091
    (. "$state/env"; python3 "$root/scripts/firestore_dump.py" save "$FIRESTORE_EMULATOR_HOST" "$VORNA_PROJECT_ID" "$(cat "$state/data_dir")/firestore.json") || true
  fi
  for name in auth firestore; do
    if [ -f "$state/$name.pid" ]; then
      local pid; pid=$(cat "$state/$name.pid")
      # Background jobs of a script ignore SIGINT, so ask with SIGTERM; firebase-tools exports on it.
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
      rm -f "$state/$name.pid"
    fi
  done
}

cmd=${1:-}; shift || true
case $cmd in
  start) start "$@" ;;
  stop) stop "$@" ;;
  *) echo "usage: $0 start|stop STATE_DIR [--free-ports] [--data DIR]" >&2; exit 2 ;;
esac
