#!/usr/bin/env bash
# CPU of the Windows screen saver under Wine at 1920x1080, beside the Linux
# build, each on an X server of its own, measured from /proc over 30 s of
# steady running (5 s to 35 s after start).
#   bench/wine_cpu.sh [WIN_BUILD_DIR] [LINUX_BUILD_DIR]
# Needs a Windows build with the comparison variant and the floor:
#   cmake --build build-win --target clocksaver_scr clocksaver_repaint_all wine_floor wine_floor_drawing
# Prints ms of CPU per second of wall time: the saver's own, wineserver's,
# the X server's, their sum, and apart from it Wine's background services
# of the prefix (explorer, services, winedevice...), which run with any
# program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(realpath "${1:-$here/../build-win}")
linux=$(realpath "${2:-$here/../build}" 2>/dev/null || true)
from=5 to=35

work=$(mktemp -d)
xvfb=
stop_x() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; xvfb=; }
trap 'stop_x; WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# An X server of our own, on a display number it picks itself.
source "$here/../tests/lib/xvfb.sh"
start_x() {
  start_xvfb 1920x1080
  xvfb=$XVFB_PID
}

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
# Every process that runs in our Wine prefix.
prefix_pids() {
  local p
  for p in /proc/[0-9]*; do
    grep -qz "^WINEPREFIX=$work/prefix\$" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
  done
}
sum_ns() { local s=0 p; for p in "$@"; do s=$((s + $(cpu_ns "$p"))); done; echo "$s"; }
# The Windows program itself among them (run_scr names its copy so).
scr_pid() {
  local p
  for p in "$@"; do
    grep -qa 'measured\.exe' "/proc/$p/cmdline" 2>/dev/null && { echo "$p"; return; }
  done
  return 0  # none: the prefix alone
}

# measure NAME wine|native COMMAND...
measure() {
  local name=$1 kind=$2; shift 2
  start_x
  if [ "$kind" = wine ]; then bash "$here/../tools/wine-prefix.sh" "$work/prefix"; fi
  ( cd "$work" && exec "$@" >/dev/null 2>&1 ) &
  local pid=$!
  sleep "$from"
  local pids=("$pid") main=$pid server=() others=() p
  if [ "$kind" = wine ]; then
    mapfile -t pids < <(prefix_pids)
    main=$(scr_pid "${pids[@]}")
    for p in "${pids[@]}"; do
      if [ "$p" = "$main" ]; then continue; fi
      case $(cat "/proc/$p/comm" 2>/dev/null) in
        wineserver*) server+=("$p") ;;
        *) others+=("$p") ;;
      esac
    done
  fi
  local p0 w0 s0 x0 t0 p1 w1 s1 x1 t1
  p0=$(sum_ns "$main"); w0=$(sum_ns "${server[@]}"); s0=$(sum_ns "${others[@]}")
  x0=$(cpu_ns "$xvfb"); t0=$(date +%s.%N)
  sleep $((to - from))
  p1=$(sum_ns "$main"); w1=$(sum_ns "${server[@]}"); s1=$(sum_ns "${others[@]}")
  x1=$(cpu_ns "$xvfb"); t1=$(date +%s.%N)
  if [ "$kind" = wine ]; then xdotool key space; else kill -TERM "$pid"; fi
  wait "$pid" 2>/dev/null || true
  [ "$kind" = wine ] && WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1
  stop_x
  awk -v n="$name" -v p=$((p1 - p0)) -v w=$((w1 - w0)) -v x=$((x1 - x0)) -v v=$((s1 - s0)) \
    -v t0="$t0" -v t1="$t1" 'BEGIN { s = t1 - t0
      printf "%-44s %8.2f %8.2f %8.2f %8.2f %9.2f\n", n, p/1e6/s, w/1e6/s, x/1e6/s, (p+w+x)/1e6/s, v/1e6/s }'
}

run_scr() {
  mkdir -p "$work/scr"
  cp "$1" "$work/scr/measured.exe"
  echo env WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe=" \
    wine "$work/scr/measured.exe" /S
}

# The prefix is made once, before any measuring: its first start runs
# processes of its own that would be counted.
start_x
bash "$here/../tools/wine-prefix.sh" "$work/prefix"
WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true
WINEPREFIX=$work/prefix wineserver -w >/dev/null 2>&1 || true
stop_x

printf "%-44s %8s %8s %8s %8s %9s\n" "1920x1080, ms CPU per s" saver server Xvfb sum services
# shellcheck disable=SC2046
measure "Wine: changed pixels only (as shipped)" wine $(run_scr "$win/src/win32/clocksaver.scr")
# shellcheck disable=SC2046
measure "Wine: whole picture every refresh" wine $(run_scr "$win/src/win32/clocksaver_repaint_all.scr")
# shellcheck disable=SC2046
measure "Wine: a window with the timer, drawing nothing" wine $(run_scr "$win/src/win32/wine_floor.exe")
# shellcheck disable=SC2046
measure "Wine: the least for the same visible work" wine $(run_scr "$win/src/win32/wine_floor_drawing.exe")
measure "Wine: the prefix alone, no program" wine sleep $((to + 2))
if [ -x "$linux/src/qt/clocksaver" ]; then
  mkdir -p "$work/linux" && cp "$linux/src/qt/clocksaver" "$work/linux/"
  measure "Linux (Qt)" native "$work/linux/clocksaver" /S
else
  echo "(no Linux build in $linux: build it with tools/build.sh to compare)"
fi
