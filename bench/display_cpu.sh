#!/usr/bin/env bash
# CPU, refresh rate, memory and first frame of the running display, each
# program on an X server of its own, measured from /proc.
#   bench/display_cpu.sh [BUILD_DIR] [FROM_S] [TO_S] [WxH]
# Prints a table: CPU of the program and of its X server in ms per second
# of wall time between FROM_S and TO_S after start (default 5 and 35), on a
# screen of WxH (default 1920x1080), the sum of the two, and the program's
# resident and anonymous resident memory at the end; then the
# saver's sum as a ratio to the floor (bench/xlib_floor: the least an Xlib
# client can do for the same visible work) and to xclock.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
from=${2:-5}
to=${3:-35}
size=${4:-1920x1080}
. "$here/../tests/lib/xvfb.sh"
command -v xclock >/dev/null || bash "$here/../tools/deps.sh" x11-apps

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT

# Nanoseconds on the CPU, all threads of the process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
rss_kb() { awk -v f="$2" '$1 == f":" {print $2}' "/proc/$1/status"; }

# measure NAME COMMAND...: prints "NAME own_ms_per_s xserver_ms_per_s sum rss_mb anon_mb"
measure() {
  local name=$1; shift
  start_xvfb "$size"
  "$@" 2>"$work/$name.err" & local pid=$!
  sleep "$from"
  local p0 x0 p1 x1 t0 t1
  p0=$(cpu_ns "$pid"); x0=$(cpu_ns "$XVFB_PID"); t0=$(date +%s.%N)
  sleep $((to - from))
  p1=$(cpu_ns "$pid"); x1=$(cpu_ns "$XVFB_PID"); t1=$(date +%s.%N)
  local rss anon; rss=$(rss_kb "$pid" VmRSS); anon=$(rss_kb "$pid" RssAnon)
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  stop_xvfb
  awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" -v rss="$rss" -v anon="$anon" \
    'BEGIN { s = t1 - t0; printf "%-28s %8.2f %8.2f %8.2f %8.1f %8.1f\n", n, p/1e6/s, x/1e6/s, (p+x)/1e6/s, rss/1024, anon/1024 }' |
    tee -a "$work/table"
}
# sum_of NAME: the sum column of a program measured above.
sum_of() { awk -v n="$1" 'substr($0, 1, 28) == sprintf("%-28s", n) { print $(NF-2) }' "$work/table"; }

mkdir -p "$work/saver" "$work/probe" "$work/full"
cp "$build/src/qt/clocksaver" "$work/saver/"
cp "$build/bench/clocksaver-probe" "$work/probe/"
cp "$build/bench/clocksaver-probe" "$work/full/"

echo "CPU from ${from}s to ${to}s after start, $size, ms of CPU per second"
printf "%-28s %8s %8s %8s %8s %8s\n" program own Xvfb sum "RSS MB" "anon MB"
measure clocksaver "$work/saver/clocksaver" /S
measure "clocksaver, whole repaint" env CLOCKSAVER_PROBE_FULL=1 "$work/full/clocksaver-probe" /S
measure "xclock -update 1" xclock -update 1 -geometry "${size}+0+0"
measure "floor (Xlib + MIT-SHM)" "$build/bench/xlib_floor"
measure "probe (counts refreshes)" "$work/probe/clocksaver-probe" /S
sed -n 's/^probe: //p' "$work/probe (counts refreshes).err" | awk -v d="$to" \
  '{ printf "refreshes: %d in %.1f s = %.2f a second; first frame %.0f ms after start\n", $2, $4, $2/$4, $6 }'
awk -v s="$(sum_of clocksaver)" -v f="$(sum_of "floor (Xlib + MIT-SHM)")" -v x="$(sum_of "xclock -update 1")" \
  'BEGIN { printf "clocksaver: %.2f x the floor, %.2f x xclock\n", s/f, s/x }'
