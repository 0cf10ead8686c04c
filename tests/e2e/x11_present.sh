#!/usr/bin/env bash
# The X11 way to the screen (straight into the window, through shared memory
# or plain requests): at a fixed clock the screen equals the snapshot tool's
# whole frame, pixel for pixel, at the toolkit's scale of 1 and above.
#   x11_present.sh path/to/clocksaver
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

# SIZE[-noshm|-xFACTOR]: sizes whose logical pixels at the factor are whole.
for run in 1024x768 1024x768-noshm 960x720-x1.5 1024x768-x2; do
  size=${run%%-*} factor=1 XVFB_ARGS=
  case $run in
    *-noshm) XVFB_ARGS="-extension MIT-SHM" ;;
    *-x*) factor=${run#*-x} ;;
  esac
  "$snapshot" --time "$fixed_clock" --screen "$size" --settings "$saver.in1.ini" "$work/expected.png" ||
    exit 1
  start_xvfb "$size"
  QT_SCALE_FACTOR=$factor at_fixed_time "$saver" /S & pid=$!
  wait_for_window '^Hauptwin$' >/dev/null
  check "$run: the screen equals the snapshot" screen_equals "$work/expected.png"
  xdotool key q
  ends_with "$pid" 0 "$run: a key ends it with 0"
  pid=
  stop_xvfb
done

finish "x11 present" "the X11 way shows the frame at scales 1, 1.5 and 2, with and without shared memory"
