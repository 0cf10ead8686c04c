#!/usr/bin/env bash
# The display under a Wayland compositor, with Qt's Wayland platform: a
# weston of our own, nested in an Xvfb of our own, so that keys and the
# mouse can be sent to it (weston's headless backend has no input). The
# clocks must cover weston's panel and end on a key and on mouse movement.
# The screen must equal the snapshot tool's whole frame at the output's own
# pixels, at a fixed time; with a SCALE, weston's output has that scale; with
# a FACTOR the toolkit scales by it (Qt's own, fractional scaling).
# A SIZE is the output's own pixels (by default one whose logical pixels are
# whole). With OUTPUTS 2 weston has a second output beside the first, where
# the pointer rests and moves: it must stay black, with no arrow drawn.
#   wayland.sh path/to/clocksaver path/to/picture.bmp [SCALE [FACTOR [SIZE [OUTPUTS]]]]   (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
exe=$(realpath "$1")
picture=$(realpath "$2")
scale=${3:-1}
factor=${4:-}
needs weston Xvfb xdotool xwininfo import
. "$here/../lib/fixed_time.sh"

work=$(mktemp -d)
wpid= pid=
cleanup() {
  stop "$pid" "$wpid"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
chmod 700 "$work"

# At a scale the output is 1024 x 768 of its own pixels, its window as large.
size=800x600
[ "$scale" = 1 ] || size=1024x768
# A size whose logical pixels at the factor are whole.
[ -z "$factor" ] || size=960x720
size=${5:-$size}
outputs=${6:-1}
# Room for weston's windows, side by side.
start_xvfb $((${size%x*} * outputs + 100))x$((${size#*x} + 100)) || { echo "SKIP: Xvfb cannot start here"; exit 77; }
export XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=clocksaver-test
weston --backend=x11-backend.so --width=$((${size%x*} / scale)) --height=$((${size#*x} / scale)) \
  --scale="$scale" --output-count="$outputs" --socket="$WAYLAND_DISPLAY" --idle-time=0 >"$work/weston.log" 2>&1 &
wpid=$!
panel_shown() {  # weston's dark panel along the top edge
  screenshot "$work/shot.png"
  local p
  p=$(pixel 400 10 "$work/shot.png")
  [ "${p%%,*}" -lt 80 ] && [ "$p" != 0,0,0 ]
}
# Weston's window, its socket and its panel, or weston gone.
weston_up() {
  weston_win=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor - screen0"/ {print $1; exit}')
  { [ -n "$weston_win" ] && [ -S "$work/$WAYLAND_DISPLAY" ] && panel_shown; } || ! running "$wpid"
}
weston_win=
wait_until 30 weston_up
if [ -z "$weston_win" ] || ! panel_shown; then
  echo "SKIP: weston did not come up: $(tail -3 "$work/weston.log")"
  exit 77
fi
pointer_win=$weston_win
if [ "$outputs" = 2 ]; then
  pointer_win=$(xwininfo -root -children | awk '/"Weston Compositor - screen1"/ {print $1; exit}')
  xdotool windowmove "$pointer_win" "$(xwininfo -id "$weston_win" | awk '/Width:/ {print $2}')" 0
fi

# Whether the screen shows the picture where weston's panel was and in the
# middle, pixel for pixel.
shows_picture() {
  local p
  screenshot "$work/shot.png"
  for p in 400,10 700,50 400,100; do
    [ "$(pixel "${p%,*}" "${p#*,}" "$work/shot.png")" = "$(pixel "${p%,*}" "${p#*,}" "$picture")" ] ||
      return 1
  done
}
covers_panel() { wait_until 30 shows_picture; }

# One key or one step of the mouse, as a hand would; true once the display
# has ended.
step=0
nudge() {
  step=$((step + 1))
  running "$pid" || return 0
  if [ "$how" = key ]; then
    xdotool windowfocus --sync "$weston_win" key Escape
  else
    xdotool mousemove --window "$pointer_win" $((300 + 40 * (step % 2))) $((300 + 7 * step))
  fi
  wait_gone "$pid" 0.5
}

# Waits until weston's window equals the snapshot's whole frame at the
# output's pixels.
# The saver's copy reads the settings beside it, as the snapshot tool does.
saver=$(saver_copy "$exe" "$work") || exit 1
same_as_snapshot() {
  "$(dirname "$exe")/clocksaver-snapshot" --time "$fixed_clock" --screen "$size" \
    --settings "$saver.in1.ini" "$work/expected.png" || return 1
  local differing
  for _ in $(seq 40); do
    screenshot "$work/shot.png" "$weston_win"
    differing=$(compare -metric AE "$work/shot.png" "$work/expected.png" null: 2>&1)
    [ "$differing" = 0 ] && return 0
    sleep 0.1
  done
  echo "     $differing pixels differ"
  return 1
}
# The second output black, with no arrow where the pointer rests.
other_black() {
  [ "$outputs" = 2 ] || return 0
  screenshot "$work/other.png" "$pointer_win"
  lit=$(convert "$work/other.png" -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$lit" = 0 ]
}
shows_display() {
  if [ "$scale" = 1 ] && [ -z "$factor" ]; then covers_panel && same_as_snapshot; else same_as_snapshot; fi &&
    { wait_until 5 other_black || { echo "     the second output shows $lit pixels not black"; false; }; }
}

# The pointer rests in weston's window, and the window has the X focus, as
# on a desktop where weston runs nested: then weston takes keys too.
xdotool mousemove --window "$pointer_win" 300 250 mousemove --window "$weston_win" 700 500 \
  windowfocus --sync "$weston_win"
[ "$outputs" = 1 ] || xdotool mousemove --window "$pointer_win" 300 250
# The full-screen display is drawn without a title bar anyway; the plugin
# that draws them, loaded all the same, leaks a block that a sanitizer build
# can no longer name once the plugin is unloaded.
export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
[ -z "$factor" ] || export QT_SCALE_FACTOR=$factor
for how in key mouse; do
  QT_QPA_PLATFORM=wayland at_fixed_time "$saver" /S 2>"$work/err" &
  pid=$!
  if shows_display; then
    [ "$scale" = 1 ] && [ -z "$factor" ] && echo "$how: the clocks cover weston's panel"
    echo "$how: at scale $scale${factor:+ and factor $factor} the screen equals the snapshot at $size"
    [ "$outputs" = 1 ] || echo "$how: the second output is black, with no arrow where the pointer rests"
    sleep 2   # past the first refreshes, so that the mouse would count too
    running "$pid" || fail "$how: the display ended by itself"
    # On a loaded machine weston may hand the surface its keyboard focus
    # late, a first motion over a new surface may reach the client only as
    # the pointer's entry, and a slow start may still be arming: go on, as
    # a hand would, until the display ends or 20 s have passed.
    step=0
    wait_until 20 nudge
    ends_with "$pid" 0 "$how ends the display with 0" 1
  else
    cp "$work/shot.png" "${TMPDIR:-/tmp}/wayland-fail.png" 2>/dev/null
    fail "$how: the screen is not the display it should be ($(head -c 300 "$work/err"))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
done

finish "wayland" "full screen at scale $scale${factor:+ and factor $factor}, ends on a key and on the mouse"
