#!/usr/bin/env bash
# Installs what building and showing need (not the test bench), builds and
# starts the clocks full screen ("/S"). Any key ends them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --build
BUILD_TARGET=clocksaver bash tools/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] ||
   { [ -n "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && ! xdpyinfo >/dev/null 2>&1; }; then
  echo "display: no display reachable (DISPLAY='${DISPLAY:-}'); run this from a desktop session" >&2
  exit 1
fi
exec build/src/qt/clocksaver /S
