#!/usr/bin/env bash
# Installs everything Vorna needs to build, test and run on a fresh Debian 12 machine.
# Safe to run again: packages already present are skipped, npm tools come from the lockfile.
#
#   scripts/deps.sh [all|system|tools]
#
# system: the Debian packages (compilers, Qt, the emulators' Java, Chromium); tools: the pinned
# npm tools (firebase-tools, playwright-core) and the Firestore emulator's class archive, which
# need no compiler, so the test command prepares them while the code compiles.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
part=${1:-all}

packages=(
  build-essential cmake ninja-build ccache lld pkg-config git
  qt6-base-dev qt6-svg-dev qt6-charts-dev qt6-translations-l10n libgl-dev qtkeychain-qt6-dev
  libcurl4-openssl-dev libcpp-httplib-dev jq
  # free ports for the emulators and the layout check
  python3
  # the live changes stream (gRPC) and its generated messages
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  fonts-manrope
  libbenchmark-dev
  openjdk-17-jre-headless nodejs npm
  xvfb
  chromium
  # reads the printed day sheet's PDF back in tests, and renders its first page for the tour
  poppler-utils
  # keeps both cores busy while scripts/test-under-load.sh proves the suite steady
  stress-ng
)

system_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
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
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi

  # The Cloud Firestore emulator comes with the machine image (google-cloud-cli-firestore-emulator).
  if ! dpkg -L google-cloud-cli-firestore-emulator 2>/dev/null | grep -q 'cloud-firestore-emulator.jar$'; then
    echo "deps: the Cloud Firestore emulator (google-cloud-cli-firestore-emulator) is missing" >&2
    exit 1
  fi
}

npm_tools() {
  # The Auth emulator of firebase-tools, exact version from firebase/package-lock.json.
  if [ ! -x "$root/firebase/node_modules/.bin/firebase" ]; then
    echo "deps: installing the pinned firebase-tools (a few minutes the first time)"
    (cd "$root/firebase" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
  # The browser tests of the phone booking page drive Debian's chromium through playwright-core,
  # exact version from tests/web/package-lock.json (no browser download: it uses /usr/bin/chromium).
  if [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
    echo "deps: installing the pinned playwright-core"
    (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
  # The Firestore emulator's class archive, made once per machine: every later start is quicker.
  "$root/scripts/emulators.sh" archive
}

case "$part" in
  all) system_packages; npm_tools ;;
  system) system_packages ;;
  tools) npm_tools ;;
  *) echo "usage: scripts/deps.sh [all|system|tools]" >&2; exit 2 ;;
esac
