#!/usr/bin/env bash
# CPU of the Windows screen saver under Wine at 1920x1080, beside the Linux
# build, each on an X server of its own, measured from /proc over 20 s of
# steady running (5 s to 25 s after start).
#   bench/wine_cpu.sh [WIN_BUILD_DIR] [LINUX_BUILD_DIR]
# Needs a Windows build with the comparison variants:
#   cmake --build build-win --target clocksaver_scr clocksaver_fast_scaling clocksaver_repaint_all
# Prints ms of CPU per second of wall time: the saver's own (for Wine: every
# process of the prefix, wineserver and its services included) and the X
# server's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(realpath "${1:-$here/../build-win}")
linux=$(realpath "${2:-$here/../build}" 2>/dev/null || true)
from=5 to=25

work=$(mktemp -d)
xvfb=
stop_x() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; xvfb=; }
trap 'stop_x; WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

start_x() {
  local n
  for n in $(seq 140 180); do [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 </dev/null &
  xvfb=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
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

# measure NAME wine|native COMMAND...
measure() {
  local name=$1 kind=$2; shift 2
  start_x
  if [ "$kind" = wine ]; then bash "$here/../tools/wine-prefix.sh" "$work/prefix"; fi
  ( cd "$work" && exec "$@" >/dev/null 2>&1 ) &
  local pid=$!
  sleep "$from"
  local pids=("$pid")
  [ "$kind" = wine ] && mapfile -t pids < <(prefix_pids)
  local p0 x0 t0 p1 x1 t1
  p0=$(sum_ns "${pids[@]}"); x0=$(cpu_ns "$xvfb"); t0=$(date +%s.%N)
  sleep $((to - from))
  p1=$(sum_ns "${pids[@]}"); x1=$(cpu_ns "$xvfb"); t1=$(date +%s.%N)
  if [ "$kind" = wine ]; then xdotool key space; else kill -TERM "$pid"; fi
  wait "$pid" 2>/dev/null || true
  [ "$kind" = wine ] && WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1
  stop_x
  awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" \
    'BEGIN { s = t1 - t0; printf "%-44s %8.2f %8.2f\n", n, p/1e6/s, x/1e6/s }'
}

run_scr() {
  mkdir -p "$work/scr"
  cp "$1" "$work/scr/clocksaver.scr"
  echo env WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe=" \
    wine "$work/scr/clocksaver.scr" /S
}

printf "%-44s %8s %8s\n" "1920x1080, ms CPU per s" saver Xvfb
# shellcheck disable=SC2046
measure "Wine: smooth, changed areas (as shipped)" wine $(run_scr "$win/src/win32/clocksaver.scr")
# shellcheck disable=SC2046
measure "Wine: fast filter, changed areas" wine $(run_scr "$win/src/win32/clocksaver_fast_scaling.scr")
# shellcheck disable=SC2046
measure "Wine: smooth, whole picture every refresh" wine $(run_scr "$win/src/win32/clocksaver_repaint_all.scr")
if [ -x "$linux/src/qt/clocksaver" ]; then
  mkdir -p "$work/linux" && cp "$linux/src/qt/clocksaver" "$work/linux/"
  measure "Linux (Qt)" native "$work/linux/clocksaver" /S
else
  echo "(no Linux build in $linux: build it with tools/build.sh to compare)"
fi
