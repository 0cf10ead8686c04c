#!/usr/bin/env bash
# How soon after its first frame the display can be ended with the mouse:
# the pointer moves all the time, and clocksaver-probe ends at the first
# movement after its fifth refresh. Prints each run's time from the first
# frame to the end.
#   bench/arming.sh [BUILD_DIR] [RUNS (default 6)]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -m "${1:-$here/../build}")
runs=${2:-6}
. "$here/../tests/lib/xvfb.sh"
. "$here/lib/build.sh"
linux_targets "$build" clocksaver-probe
work=$(mktemp -d)
mover=
trap '[ -n "$mover" ] && kill "$mover" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 1024x768 >/dev/null
cp "$build/bench/clocksaver-probe" "$work/"   # no settings file: defaults
( x=300; while :; do x=$((610 - x)); xdotool mousemove "$x" 300 2>/dev/null; sleep 0.005; done ) &
mover=$!
for i in $(seq "$runs"); do
  "$work/clocksaver-probe" /S 2>"$work/err"
  awk -v i="$i" '/^probe:/ { printf "run %d: ended %.2f s after the first frame (%d refreshes)\n", i, $5 - $7 / 1000, $3 }' "$work/err"
done
