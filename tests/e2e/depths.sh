#!/usr/bin/env bash
# X servers of other depths: on 15, 16 and 30 bits (and 16 at the toolkit's
# scale of 2) the screen equals the snapshot tool's whole frame within what
# the depth can hold, at a fixed clock; on 8 bits of palette colours both
# modes say why in one line and end with 1.
#   depths.sh path/to/clocksaver
set -u
binary=$(realpath "$1")
here=$(dirname "$0")
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
. "$here/../lib/fixed_time.sh"
snapshot=$(dirname "$binary")/clocksaver-snapshot

work=$(mktemp -d)
pid=
trap 'stop "$pid"; stop_xvfb; rm -rf "$work"' EXIT
saver=$(saver_copy "$binary" "$work") || exit 1
"$snapshot" --time "$fixed_clock" --screen 1024x768 --settings "$saver.in1.ini" --refreshes 6 \
  "$work/expected.png" || exit 1

# DEPTH[-xFACTOR]: there the toolkit's buffer takes the pixels, at its scale too.
for run in 15 16 30 16-x2; do
  depth=${run%-x*} factor=1
  [ "$run" = "$depth" ] || factor=${run#*-x}
  start_xvfb "1024x768x$depth"
  QT_SCALE_FACTOR=$factor at_fixed_time "$saver" /S & pid=$!
  wait_for_window '^Hauptwin$' >/dev/null
  # Five bits a colour are within 4 % of the full value.
  check "$run bits: the screen equals the snapshot" screen_equals "$work/expected.png" 4%
  xdotool key q
  ends_with "$pid" 0 "$run bits: a key ends it with 0"
  pid=
  stop_xvfb
done

start_xvfb 1024x768x8
for mode in /S /C; do
  "$saver" "$mode" 2>"$work/err" & pid=$!
  ends_with "$pid" 1 "8 bits: $mode ends with 1" 20
  pid=
  check "8 bits: $mode says why in one line" is "$(wc -l <"$work/err") $(grep -c 'shows no true colour' "$work/err")" "1 1"
done
stop_xvfb

finish "depths" "15, 16 and 30 bits (16 also at scale 2) show the frame; 8 bits end with 1 and say why"
