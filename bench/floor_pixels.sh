#!/usr/bin/env bash
# Whether bench/xlib_floor shows the display's pixels: on an X server of
# its own, with the wall clock started at 10:08:30 UTC, its screen after
# some seconds against clocksaver-snapshot for the seconds around.
#   bench/floor_pixels.sh [BUILD_DIR] [WxH (default 1920x1080)] [SECONDS (default 8)]
# Prints the number of pixels that differ from the closest snapshot. The
# floor draws no caption: at 16:9 and wider, where the caption is off the
# screen, it shows all of the display's pixels.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -m "${1:-$here/../build}")
size=${2:-1920x1080}
seconds=${3:-8}
. "$here/../tests/lib/xvfb.sh"
. "$here/lib/build.sh"
linux_targets "$build" clocksaver-snapshot xlib_floor
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
lib=$(dpkg -L libfaketime 2>/dev/null | grep -m1 '/libfaketime.so.1$')
start_xvfb "$size"
launched=$(date +%s)
TZ=UTC FAKETIME="@2026-01-01 10:08:30" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=$lib \
  "$build/bench/xlib_floor" & pid=$!
sleep "$seconds"
shot=$(date +%s)
import -window root "$work/screen.png"
best=
for d in -1 0 1 2; do
  at=$((10 * 3600 + 8 * 60 + 30 + shot - launched + d))
  hms=$(printf '%02d:%02d:%02d' $((at / 3600)) $((at / 60 % 60)) $((at % 60)))
  "$build/src/qt/clocksaver-snapshot" --time "$hms" --screen "$size" "$work/want.png"
  n=$(compare -metric AE "$work/screen.png" "$work/want.png" null: 2>&1 || true)
  if [ -z "$best" ] || [ "${n%%.*}" -lt "${best%%.*}" ]; then best=$n; fi
done
echo "$size: $best pixels differ from the snapshot of the same second"
