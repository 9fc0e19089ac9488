# shellcheck shell=bash
# Polling helpers for the scripts that wait on the local stack, sourced by them. Each check runs
# inside the shell, without starting a process: the stack's starts and stops poll ten times a
# second, and on this kind of machine every process started costs milliseconds of processor time
# that the emulators starting beside it need.

# Waits the given seconds (fractions too): a read that times out on a pipe nobody writes to.
pause() { # seconds
  if [ -z "${polling_pause_fd:-}" ]; then
    exec {polling_pause_fd}<> <(:)
  fi
  read -r -t "$1" -u "$polling_pause_fd" _ || true
}

# True while a process runs. One that has ended but not yet been reaped by its parent (the
# machine's first process may take a second to do so) no longer counts.
running() { # pid
  local stat
  { read -r stat < "/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [ -n "$stat" ] && [ "${stat%% *}" != Z ]
}

# Whether GET http://127.0.0.1:PORT/ answers with a body matching the pattern (an extended
# regular expression), over the shell's own connection. The body is read by its declared length:
# a server may keep the connection open after it.
answers() { # port pattern
  local fd line length=0 body=""
  { exec {fd}<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || return 1
  printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' 1>&"$fd" 2>/dev/null
  while IFS= read -r -t 5 -u "$fd" line; do
    line=${line%$'\r'}
    [ -z "$line" ] && break
    if [[ ${line,,} == content-length:* ]]; then
      length=${line#*:}
      length=${length//[!0-9]/}
    fi
  done
  if [ "${length:-0}" -gt 0 ]; then
    read -r -t 5 -N "$length" -u "$fd" body || true
  fi
  exec {fd}>&-
  [[ $body =~ $2 ]]
}
