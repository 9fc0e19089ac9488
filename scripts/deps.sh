#!/usr/bin/env bash
# Installs everything Vorna needs to build, test and run on a fresh Debian 12 machine.
# Safe to run again: packages already present are skipped, npm tools come from the lockfile.
#
#   scripts/deps.sh [all|system|build|run|tools]
#
# system: the Debian packages (compilers, Qt, the emulators' Java, Chromium); build: the part of
# them the compile needs; run: the rest of them and the tools; tools: the pinned npm tools
# (firebase-tools, playwright-core) and the Firestore emulator's class archive. The test command
# installs the build part, then prepares the run part while the code compiles.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
part=${1:-all}

# What the compile needs: the test command installs these first and builds at once.
build_packages=(
  build-essential clang-14 cmake ninja-build ccache lld pkg-config git
  qt6-base-dev qt6-svg-dev qt6-charts-dev libgl-dev qtkeychain-qt6-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  # the live changes stream (gRPC) and its generated messages
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  # compiled into the program and the booking page
  fonts-manrope
  libbenchmark-dev
  # the build looks for node (the browser tests run on it)
  nodejs npm
)
# What only running and testing need: the test command installs these while the code compiles.
run_packages=(
  qt6-translations-l10n jq
  # free ports for the emulators and the layout check
  python3
  openjdk-17-jre-headless
  xvfb
  chromium
  # the same Chromium without its browser window, which the page's tests drive: half the
  # processor time of the whole browser
  chromium-headless-shell
  # reads the printed day sheet's PDF back in tests, and renders its first page for the tour
  poppler-utils
  # keeps both cores busy while scripts/test-under-load.sh proves the suite steady
  stress-ng
)

install_packages() { # package...
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  # node and npm may come from outside Debian on some images; accept any working copy.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
  fi
  read -r -a missing <<< "${missing[*]:-}"

  if [ ${#missing[@]} -gt 0 ]; then
    echo "deps: installing ${missing[*]}"
    local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # One package list download per run of this script is enough.
    if [ -z "${VORNA_APT_UPDATED:-}" ]; then
      $sudo apt-get update -qq
      export VORNA_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

run_side() {
  install_packages "${run_packages[@]}"
  # The Cloud Firestore emulator comes with the machine image (google-cloud-cli-firestore-emulator).
  if ! dpkg -L google-cloud-cli-firestore-emulator 2>/dev/null | grep -q 'cloud-firestore-emulator.jar$'; then
    echo "deps: the Cloud Firestore emulator (google-cloud-cli-firestore-emulator) is missing" >&2
    exit 1
  fi
}

npm_tools() {
  # The Auth emulator of firebase-tools, exact version from firebase/package-lock.json. Without
  # the packages' install scripts: the only one that does work here compiles a native regular
  # expression engine from source (minutes of both cores, beside the build) that the Auth
  # emulator never loads; its one user falls back to JavaScript's own.
  if [ ! -x "$root/firebase/node_modules/.bin/firebase" ]; then
    echo "deps: installing the pinned firebase-tools"
    (cd "$root/firebase" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  fi
  # The browser tests of the phone booking page drive Debian's Chromium headless shell through
  # playwright-core, exact version from tests/web/package-lock.json (no browser download).
  if [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
    echo "deps: installing the pinned playwright-core"
    (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
  # The Firestore emulator's class archive, made once per machine: every later start is quicker.
  "$root/scripts/emulators.sh" archive
}

case "$part" in
  all) install_packages "${build_packages[@]}"; run_side; npm_tools ;;
  system) install_packages "${build_packages[@]}"; run_side ;;
  build) install_packages "${build_packages[@]}" ;;
  run) run_side; npm_tools ;;
  tools) npm_tools ;;
  *) echo "usage: scripts/deps.sh [all|system|build|run|tools]" >&2; exit 2 ;;
esac
