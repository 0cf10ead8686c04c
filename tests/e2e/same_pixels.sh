#!/usr/bin/env bash
# The screen equals the snapshot tool's whole frame, pixel for pixel, right
# after start and again after a run of minutes, on the real clock.
#   same_pixels.sh path/to/clocksaver WxH[-noshm|-xFACTOR] [SECONDS]
# The snapshot tool is taken from beside the saver. So that runs of minutes
# at several sizes go on side by side whatever ctest's -j:
#   same_pixels.sh --start DIR SECONDS path/to/clocksaver WxH...
#                             starts one run a size in the background
#   same_pixels.sh --result DIR WxH   waits for that run and reports it
set -u
case ${1:-} in
  --start)
    dir=$2 seconds=$3 binary=$4; shift 4
    rm -rf "$dir"; mkdir -p "$dir"
    for size in "$@"; do
      setsid bash "$0" "$binary" "$size" "$seconds" </dev/null >"$dir/$size.log" 2>&1 &
      echo $! >"$dir/$size.pid"
    done
    exit 0 ;;
  --result)
    dir=$2 size=$3
    . "$(dirname "$0")/../lib/proc.sh"
    pid=$(cat "$dir/$size.pid" 2>/dev/null) || { echo "no run for $size"; exit 1; }
    wait_gone "$pid" 600
    cat "$dir/$size.log"
    grep -qx "same pixels $size: all passed" "$dir/$size.log"
    exit ;;
esac
binary=$(realpath "$1")
size=$2
name=$size
# A size ending in -noshm: a server without shared memory, as one on
# another machine is to us.
# A size ending in -xFACTOR: the toolkit scales by FACTOR, and the screen
# still shows the frame of its own pixels; -dpiN: the same through the X
# resource Xft.dpi.
dpi=
case $size in
  *-noshm) XVFB_ARGS="-extension MIT-SHM"; size=${size%-noshm} ;;
  *-x*) export QT_SCALE_FACTOR=${size#*-x}; size=${size%-x*} ;;
  *-dpi*) dpi=${size#*-dpi}; size=${size%-dpi*} ;;
esac
seconds=${3:-180}
snapshot=$(dirname "$binary")/clocksaver-snapshot
here=$(dirname "$0")
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/fixed_time.sh"

work=$(mktemp -d)
trap 'stop "$pid"; stop_xvfb; rm -rf "$work"' EXIT
pid=


# The settings file beside the executable.
saver_copy "$binary" "$work" >/dev/null || exit 1

# A screenshot taken well inside one second of the clock, once the display
# has drawn that second (it refreshes every 300 ms); prints the second.
shot_in_one_second() {  # shot_in_one_second FILE
  local before after
  # To 0.45 s into the next second.
  sleep "$(date +%N | awk '{ s = 1.45 - $1 / 1e9; if (s > 1) s -= 1; print s }')"
  before=$(date +%H:%M:%S.%N)
  xwd -root -silent >"$1.xwd"
  after=$(date +%H:%M:%S.%N)
  # Both within the same second, and no later than 0.9 s into it.
  [ "${before%.*}" = "${after%.*}" ] && [ "${after#*.}" \< 900000000 ] || return 1
  convert "xwd:$1.xwd" "$1"
  echo "${before%.*}"
}
shot() { wait_until 30 shot_in_one_second "$1"; }  # shot FILE

same_as_snapshot() {  # same_as_snapshot NAME
  local at differing
  at=$(shot "$work/$1.png") || { echo "     no screenshot inside one second"; return 1; }
  "$snapshot" --time "$at" --screen "$size" --settings "$work/saver/clocksaver.in1.ini" \
    "$work/$1-expected.png" || return 1
  differing=$(compare -metric AE "$work/$1.png" "$work/$1-expected.png" null: 2>&1)
  [ "$differing" = 0 ] || { echo "     $differing pixels differ at $at"; return 1; }
}

start_xvfb "$size"
[ -z "$dpi" ] || echo "Xft.dpi: $dpi" | xrdb -merge
# The clocks read the computer's time of day; in UTC it is the same for the
# saver and the snapshot tool's --time.
TZ=UTC "$work/saver/clocksaver" /S & pid=$!
check "$size: the display shows" eval "wait_for_window '^Hauptwin$' >/dev/null"
sleep 1
check "$size: right after start the screen equals the snapshot" same_as_snapshot start
sleep "$seconds"
check "$size: after ${seconds} s the screen equals the snapshot" same_as_snapshot later
check "$size: still running" running "$pid"
if [ -n "${QT_SCALE_FACTOR:-}$dpi" ]; then
  xdotool key q
  ends_with "$pid" 0 "$size: ends with 0 on a key" 10
else
  kill -TERM "$pid"
  ends_with "$pid" 143 "$size: ends by SIGTERM" 10
fi
pid=

finish "same pixels $name"
