#!/usr/bin/env bash
# Starts and stops the local Firebase stack: the Cloud Firestore emulator (Google's jar, Java 17)
# and the Auth emulator of the pinned firebase-tools. Both listen on 127.0.0.1 only.
#
#   scripts/emulators.sh start  STATE_DIR [--free-ports] [--data DIR]
#   scripts/emulators.sh export STATE_DIR
#   scripts/emulators.sh stop   STATE_DIR
#   scripts/emulators.sh archive
#
# start writes STATE_DIR/env with the variables that point clients at the emulators
# (FIRESTORE_EMULATOR_HOST, FIREBASE_AUTH_EMULATOR_HOST, VORNA_PROJECT_ID) and returns once
# both answer. --free-ports picks unused ports instead of 8080/9099 so tests never collide with a
# running copy.
#
# --data keeps the accounts and documents in DIR between runs, with the emulators' own export
# and import: DIR/current points at the latest complete snapshot (firestore/ from the Firestore
# emulator's export endpoint, auth/ from the emulator hub's export), which start seeds the
# emulators from. A snapshot is written under a temporary name and then switched in by renaming
# a link, so an export cut short leaves the previous one in place. The data are exported every
# VORNA_EXPORT_SECONDS (30) while the stack runs, on `export`, and on `stop` before the
# emulators end.
#
# The Firestore emulator keeps a record of every access-rules evaluation until the rules are
# uploaded again; a few thousand requests fill its heap. While the stack runs, the same rules
# are uploaded again every VORNA_RULES_SECONDS (10), which drops the record.
#
# The emulators and the keeper of those timers run in sessions of their own, so Ctrl+C or a
# closed terminal reaches only the caller, which can still export before it stops them.
#
# archive prepares, once per machine (scripts/deps.sh tools calls it), a class archive of the
# Firestore emulator in .local/cache: the classes of its start and of a rules upload, already
# parsed and verified, so a start needs about half the processor time. An archive that is
# missing or does not match the jar and the Java of this machine is simply not used.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/polling.sh
. "$root/scripts/polling.sh"
project=${VORNA_PROJECT_ID:-demo-vorna}

# Four unused ports, different from each other (one interpreter start for all of them).
free_ports() {
  python3 -c 'import socket
socks = [socket.socket() for _ in range(4)]
for s in socks: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in socks])'
}

# Waits until the port answers with the pattern, or the process of the pid file has ended. The
# bound only ends a start that has failed without ending: a busy machine may take minutes.
wait_for() { # port pattern pidfile
  local i=0
  while [ $i -lt 3000 ]; do
    answers "$1" "$2" && return 0
    alive "$3" || return 1
    pause 0.1; i=$((i + 1))
  done
  return 1
}

# Runs a command in a new session and records its process id in a file; returns once the file
# names it (or the command has already ended).
detach() { # pidfile log command...
  local pidfile=$1 log=$2; shift 2
  # shellcheck disable=SC2016  # $$ and $@ belong to the inner shell
  setsid bash -c 'echo $$ > "$0"; exec "$@"' "$pidfile" "$@" > "$log" 2>&1 < /dev/null &
  local child=$!
  while [ ! -s "$pidfile" ] && kill -0 "$child" 2>/dev/null; do pause 0.05; done
}

# True while the process of a pid file runs; every process of a stack names its state folder in
# its command line, so a number reused after a crash is not mistaken for it.
alive() { # pidfile
  local pid arg args=()
  [ -f "$1" ] && { read -r pid < "$1"; } 2>/dev/null && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  { mapfile -d '' -t args < "/proc/$pid/cmdline"; } 2>/dev/null || return 1
  for arg in "${args[@]}"; do
    [[ $arg == *"${1%/*}"* ]] && return 0
  done
  return 1
}

firestore_jar() {
  dpkg -L google-cloud-cli-firestore-emulator | grep 'cloud-firestore-emulator.jar$' | head -n 1
}

# The class archive for this jar and this Java; another jar or Java gets a file of its own.
class_archive() { # jar
  local key
  key=$( { readlink -f "$(command -v java)"; stat -c '%n %s %Y' "$1"; } | md5sum | cut -c1-12)
  echo "$root/.local/cache/firestore-emulator-$key.jsa"
}

# Options of the emulator's Java. With a dump file, its classes are written there when it ends
# (on the quick compiler, which makes that short run quicker). Otherwise the class archive when
# there is one, and with VORNA_EMULATOR_QUICK=1 (the test command) the quick compiler alone,
# which starts on a third of the processor time but reads thousands of documents more slowly.
java_options() { # jar [dump file]
  local archive dump=${2:-}
  printf '%s\n' -Xmx512m
  if [ -n "$dump" ]; then
    printf '%s\n' -XX:TieredStopAtLevel=1 "-XX:ArchiveClassesAtExit=$dump"
    return 0
  fi
  archive=$(class_archive "$1")
  [ "${VORNA_EMULATOR_QUICK:-0}" = 1 ] && printf '%s\n' -XX:TieredStopAtLevel=1
  [ -s "$archive" ] && printf '%s\n' "-XX:SharedArchiveFile=$archive"
  return 0
}

# Starts the Firestore emulator of a state folder in a session of its own; the options after
# the dump file (empty for a normal start) go to the emulator.
launch_firestore() { # state port dump [emulator options...]
  local state=$1 port=$2 dump=$3 jar opts
  shift 3
  jar=$(firestore_jar)
  mapfile -t opts < <(java_options "$jar" "$dump")
  detach "$state/firestore.pid" "$state/firestore.log" \
    java "${opts[@]}" -Duser.language=en -Dvorna.state="$state" -cp "$jar" com.google.cloud.datastore.emulator.firestore.CloudFirestore \
    --host 127.0.0.1 --port "$port" --project_id "$project" --single_project_mode true "$@"
}

# The request body that uploads the access rules production relies on.
write_rules_json() { # state
  jq -Rs '{rules: {files: [{name: "firestore.rules", content: .}]}}' "$root/firebase/firestore.rules" > "$1/rules.json"
}

# A short run of the emulator in a state folder of its own: it starts, takes the rules and
# answers a query, and its classes are written to the archive as it ends.
make_archive() {
  local jar archive
  jar=$(firestore_jar)
  [ -n "$jar" ] || { echo "emulators: the Firestore emulator is not installed" >&2; return 1; }
  archive=$(class_archive "$jar")
  [ -s "$archive" ] && return 0
  mkdir -p "$(dirname "$archive")"
  local work port pid ok=0 i
  work=$(mktemp -d /tmp/vorna-archive.XXXXXX)
  read -r port _ < <(free_ports)
  printf 'fs_port=%s\nproject=%s\n' "$port" "$project" > "$work/ports"
  write_rules_json "$work"
  launch_firestore "$work" "$port" "$work/classes.jsa"
  pid=$(cat "$work/firestore.pid")
  if wait_for "$port" Ok "$work/firestore.pid" && upload_rules "$work" &&
     curl -sf --max-time 60 -X POST -H 'Authorization: Bearer owner' -H 'Content-Type: application/json' \
       -d '{"structuredQuery":{"from":[{"collectionId":"businesses"}],"limit":1}}' \
       "http://127.0.0.1:$port/v1/projects/$project/databases/(default)/documents:runQuery" > /dev/null; then
    ok=1
  fi
  # Writing the archive takes a few seconds as Java ends; only one that hangs is killed.
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 1200; i++)); do running "$pid" || break; pause 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  # Renamed into place whole, so a start never reads half an archive.
  if [ $ok -eq 1 ] && [ -s "$work/classes.jsa" ] && mv "$work/classes.jsa" "$archive.$$" && mv -f "$archive.$$" "$archive"; then
    echo "emulators: class archive of the Firestore emulator ready ($(du -m "$archive" | cut -f1) MB)"
  else
    echo "emulators: no class archive for the Firestore emulator; it starts without one" >&2
  fi
  rm -rf "$work" "$archive.$$"
}

upload_rules() { # state
  local state=$1
  # shellcheck disable=SC1091
  . "$state/ports"
  curl -sf --max-time 30 -X PUT -H 'Content-Type: application/json' --data-binary @"$state/rules.json" \
    "http://127.0.0.1:$fs_port/emulator/v1/projects/$project:securityRules" > /dev/null
}

# Writes a complete snapshot of both emulators into the data folder and switches to it.
export_now() { # state
  local state=$1 data
  data=$(cat "$state/data_dir")
  # shellcheck disable=SC1091
  . "$state/ports"
  local name started
  name=snapshot-$(date -u +%Y%m%dT%H%M%S%N)
  started=$(date +%s%N)
  # Left by an export that was cut short: ours, and the hub's staging folders in its working folder.
  rm -rf "$data"/.snapshot-* "$state"/firebase-export-*
  local tmp="$data/.$name"
  mkdir -p "$tmp"
  curl -sf --max-time 60 -X POST -H 'Content-Type: application/json' \
    --data "{\"database\":\"projects/$project/databases/(default)\",\"export_directory\":\"$tmp\",\"export_name\":\"firestore\"}" \
    "http://127.0.0.1:$fs_port/emulator/v1/projects/$project:export" > /dev/null
  curl -sf --max-time 60 -X POST -H 'Content-Type: application/json' \
    --data "{\"path\":\"$tmp/auth\",\"initiatedBy\":\"vorna\"}" "http://127.0.0.1:$hub_port/_admin/export" > /dev/null
  if [ ! -f "$tmp/firestore/firestore.overall_export_metadata" ] || [ ! -f "$tmp/auth/firebase-export-metadata.json" ]; then
    echo "emulators: the export in $tmp is incomplete" >&2
    return 1
  fi
  # Callers test the status, which turns off set -e in here: every step checks for itself.
  mv "$tmp" "$data/$name" && ln -sfn "$name" "$data/.current" && mv -T "$data/.current" "$data/current" ||
    { echo "emulators: could not switch to $data/$name" >&2; return 1; }
  local old
  for old in "$data"/snapshot-*; do
    [ "$old" = "$data/$name" ] || rm -rf "$old"
  done
  # Folders of the older layout, now inside the snapshot.
  rm -rf "$data/auth" "$data/firestore.json"
  echo "emulators: exported to $data/$name ($(du -sk "$data/$name" | cut -f1) kB, $(( ($(date +%s%N) - started) / 1000000 )) ms)"
}

export_data() { # state
  local state=$1
  [ -f "$state/data_dir" ] || { echo "emulators: this stack keeps no data folder" >&2; return 1; }
  alive "$state/firestore.pid" && alive "$state/auth.pid" || { echo "emulators: the stack is not running" >&2; return 1; }
  # One export at a time: the keeper's and a final one may meet.
  (
    flock -w 120 9 || { echo "emulators: another export did not finish" >&2; exit 1; }
    export_now "$state"
  ) 9> "$state/export.lock"
}

# The background keeper: refreshes the rules and exports the data on their timers, for as long
# as the Firestore emulator lives.
keep() { # state
  local state=$1 tick=0
  local rules_every=${VORNA_RULES_SECONDS:-10} export_every=${VORNA_EXPORT_SECONDS:-30}
  while alive "$state/firestore.pid"; do
    pause 1
    tick=$((tick + 1))
    if [ $((tick % rules_every)) -eq 0 ]; then
      upload_rules "$state" || echo "emulators: uploading the rules failed" >&2
    fi
    if [ -f "$state/data_dir" ] && [ $((tick % export_every)) -eq 0 ]; then
      export_data "$state" || echo "emulators: the periodic export failed" >&2
    fi
  done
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
    read -r fs_port auth_port hub_port log_port < <(free_ports)
  fi
  printf 'fs_port=%s\nauth_port=%s\nhub_port=%s\nproject=%s\n' "$fs_port" "$auth_port" "$hub_port" "$project" > "$state/ports"

  local seed=() import=() snapshot=""
  if [ -n "$data" ]; then
    mkdir -p "$data"
    data=$(cd "$data" && pwd)
    [ -e "$data/current" ] && snapshot=$(readlink -f "$data/current")
    if [ -n "$snapshot" ] && [ -f "$snapshot/firestore/firestore.overall_export_metadata" ]; then
      seed=(--seed_from_export "$snapshot/firestore/firestore.overall_export_metadata")
    fi
    if [ -n "$snapshot" ] && [ -f "$snapshot/auth/firebase-export-metadata.json" ]; then
      import=(--import "$snapshot/auth")
    elif [ -f "$data/auth/firebase-export-metadata.json" ]; then
      import=(--import "$data/auth")   # the older layout
    fi
  fi

  launch_firestore "$state" "$fs_port" "" "${seed[@]}"

  cat > "$state/firebase.json" <<JSON
{"emulators":{"auth":{"host":"127.0.0.1","port":$auth_port},"hub":{"host":"127.0.0.1","port":$hub_port},
 "logging":{"host":"127.0.0.1","port":$log_port},"ui":{"enabled":false},"singleProjectMode":true}}
JSON
  # firebase-tools finds its running hub through a file in the temporary folder, named after the
  # project; a folder per instance keeps parallel copies (tests, the app) from finding each other.
  # The hub's export stages its files in the working folder.
  mkdir -p "$state/tmp"
  # Node collects garbage on its main thread alone: the start spends less processor time on
  # helper threads that compete with everything else starting beside it.
  (cd "$state" && export CI=true TMPDIR="$state/tmp" && detach "$state/auth.pid" "$state/auth.log" \
     node --single-threaded-gc "$root/firebase/node_modules/firebase-tools/lib/bin/firebase.js" emulators:start --only auth \
     --project "$project" --config "$state/firebase.json" "${import[@]}")

  if ! wait_for "$fs_port" Ok "$state/firestore.pid"; then
    echo "emulators: Cloud Firestore did not start; see $state/firestore.log" >&2; tail -n 20 "$state/firestore.log" >&2; stop "$state"; exit 1
  fi
  # The access rules production relies on, loaded while Auth is still starting.
  write_rules_json "$state"
  upload_rules "$state"
  if ! wait_for "$auth_port" '"ready": *true' "$state/auth.pid"; then
    echo "emulators: Auth did not start; see $state/auth.log" >&2; tail -n 20 "$state/auth.log" >&2; stop "$state"; exit 1
  fi

  if [ -n "$data" ] && [ -z "$snapshot" ] && [ -f "$data/firestore.json" ]; then
    # Documents saved by the older layout: one list of {name, fields}, written back once.
    jq -c '{writes: [.[] | {update: .}]}' "$data/firestore.json" | curl -sf --max-time 60 -X POST \
      -H 'Authorization: Bearer owner' -H 'Content-Type: application/json' --data-binary @- \
      "http://127.0.0.1:$fs_port/v1/projects/$project/databases/(default)/documents:commit" > /dev/null
  fi
  if [ -n "$data" ]; then
    echo "$data" > "$state/data_dir"
    [ -n "$snapshot" ] && echo "emulators: data from $snapshot"
  fi
  detach "$state/keeper.pid" "$state/keeper.log" bash "$root/scripts/emulators.sh" keep "$state"

  cat > "$state/env" <<ENV
export FIRESTORE_EMULATOR_HOST=127.0.0.1:$fs_port
export FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:$auth_port
export VORNA_PROJECT_ID=$project
export NEXT_PUBLIC_FIREBASE_PROJECT_ID=$project
export NEXT_PUBLIC_FIREBASE_EMULATOR=1
ENV
  echo "emulators: Firestore on 127.0.0.1:$fs_port, Auth on 127.0.0.1:$auth_port (project $project)"
}

# Ends a process started by detach together with its session's process group (the keeper's
# sleep with it), asking first and killing only one that does not end within 10 s.
end_process() { # pidfile
  local pidfile=$1
  [ -f "$pidfile" ] || return 0
  alive "$pidfile" || { rm -f "$pidfile"; return 0; }
  local pid i; read -r pid < "$pidfile"
  kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 200; i++)); do running "$pid" || break; pause 0.05; done
  kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
  rm -f "$pidfile"
}

stop() {
  local state=$1
  [ -d "$state" ] || return 0
  end_process "$state/keeper.pid"
  if [ -f "$state/data_dir" ] && alive "$state/firestore.pid" && alive "$state/auth.pid"; then
    export_data "$state" || echo "emulators: the last export failed; the previous snapshot stays" >&2
  fi
  # Both emulators end side by side.
  end_process "$state/auth.pid" &
  local ending_auth=$!
  end_process "$state/firestore.pid"
  wait "$ending_auth"
  rm -f "$state/data_dir"
}

cmd=${1:-}; shift || true
case $cmd in
  start) start "$@" ;;
  export) export_data "$@" ;;
  stop) stop "$@" ;;
  archive) make_archive ;;
  keep) keep "$@" ;;
  *) echo "usage: $0 start|export|stop STATE_DIR [--free-ports] [--data DIR] | archive" >&2; exit 2 ;;
esac
