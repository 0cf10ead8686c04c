#!/usr/bin/env bash
# Builds the Windows screen saver (clocksaver.scr) with mingw-w64 into
# build-win/ and runs its tests under Wine on an Xvfb of its own: the
# system's tests, the Win32 platform's, and the end-to-end checks of the
# real .scr. Installs what is missing (Debian packages, through sudo when
# not root). Ends with ctest's summary; non-zero when a test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${WIN_BUILD_DIR:-build-win}

bash tools/deps.sh g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 \
  wine wine64 fonts-wine googletest fonts-dejavu-core xvfb xdotool x11-utils imagemagick \
  icoutils nsis

# An X server of our own, on a display number it picks itself.
source tests/lib/xvfb.sh
start_xvfb 1280x1024
xvfb=$XVFB_PID

mkdir -p "$build"
export WINEPREFIX=$root/$build/wineprefix
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
# A server left from an earlier run would still speak to its old display.
wineserver -k >/dev/null 2>&1 || true
bash tools/wine-prefix.sh "$WINEPREFIX"

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=tools/cmake/toolchain-mingw64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

cd "$build"
# At least six at once: the four screen tests wait out three minutes each,
# side by side, mostly asleep.
jobs=$(nproc)
[ "$jobs" -ge 6 ] || jobs=6
ctest --output-on-failure -j"$jobs"
