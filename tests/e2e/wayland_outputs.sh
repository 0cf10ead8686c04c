#!/usr/bin/env bash
# The display on a Wayland compositor with several outputs: a sway of our
# own with two outputs (800 x 600 the primary, 640 x 480 beside it), nested
# in an Xvfb of our own, so that keys and the mouse reach it as a hand's.
# Each row starts the display and waits until the primary equals the
# snapshot tool's frame and the other output is black, with no pointer
# arrow, then, once armed, ends it with a key or the mouse on either output.
# One more row plugs in a third output while the display runs: it must be
# black at once, and the display must keep running until a key; a mode
# change under the pointer is no movement. Last, the primary at output
# scales 2 (exact) and 1.5 (measured).
#   wayland_outputs.sh path/to/clocksaver   (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
. "$here/../lib/fixed_time.sh"
exe=$(realpath "$1")
needs sway swaymsg grim Xvfb xdotool xwininfo import compare

work=$(mktemp -d)
spid= pid=
cleanup() {
  stop "$pid" "$spid"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

start_xvfb 2600x800 || { echo "SKIP: Xvfb cannot start here"; exit 77; }
# sway refuses to run as root: as root, it runs as nobody.
as=()
runtime=$work/runtime
mkdir -m 700 "$runtime"
if [ "$(id -u)" = 0 ]; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown 65534:65534 "$runtime"
fi
cat >"$work/sway.conf" <<'EOF'
output X11-1 resolution 800x600 position 0,0 bg #3060a0 solid_color
output X11-2 resolution 640x480 position 800,0 bg #a03060 solid_color
output X11-3 bg #30a060 solid_color
default_border none
EOF
chmod 644 "$work/sway.conf"
export XDG_RUNTIME_DIR=$runtime
HOME=$runtime WLR_BACKENDS=x11 WLR_X11_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${as[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
spid=$!
# An output's X window, by its size.
output_window() { xwininfo -root -children 2>/dev/null | awk -v g="$1" '$0 ~ " " g "\\+" {print $1; exit}'; }
sway_up() {
  SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
  { [ -n "$SWAYSOCK" ] && [ -S "$runtime/wayland-1" ] && [ -n "$(output_window 640x480)" ]; } ||
    ! running "$spid"
}
wait_until 20 sway_up
if ! running "$spid" || [ -z "${SWAYSOCK:-}" ]; then
  echo "SKIP: sway did not come up: $(tail -3 "$work/sway.log")"
  exit 77
fi
export SWAYSOCK WAYLAND_DISPLAY=wayland-1 QT_WAYLAND_DISABLE_WINDOWDECORATION=1
# Side by side on the X screen as in the layout, so that the pointer reaches each.
primary_win=$(output_window 800x600)
other_win=$(output_window 640x480)
xdotool windowmove "$other_win" 800 0

saver=$(saver_copy "$exe" "$work") || exit 1
"$(dirname "$exe")/clocksaver-snapshot" --time "$fixed_clock" --screen 800x600 \
  --settings "$saver.in1.ini" "$work/expected.png" || exit 1
# exec: $pid is the saver's own, to stop it.
start_display() {
  QT_QPA_PLATFORM=wayland at_fixed_time exec "$saver" /S 2>"$work/err" &
  pid=$!
}
# How many pixels of an output differ from what it should show: the
# snapshot, or black.
differing() {  # OUTPUT EXPECTED|black
  timeout 5 grim -c -o "$1" "$work/$1.png" 2>/dev/null || { echo none; return; }
  if [ "$2" = black ]; then
    convert "$work/$1.png" -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:
  else
    compare -metric AE "$work/$1.png" "$2" null: 2>&1
  fi
}
_shown=
_shows() {
  _shown="$(differing X11-1 "$work/expected.png") $(differing X11-2 black)"
  [ "$_shown" = "0 0" ] || ! running "$pid"
}
# The clocks on the primary, black beside it, no arrow on either.
shows_display() { wait_until 15 _shows && [ "$_shown" = "0 0" ]; }

# A key, or steps of the mouse across the middle of an output, until the
# display ends (a slow start may still be arming).
step=0
nudge() {  # key|pointer WINDOW
  step=$((step + 1))
  running "$pid" || return 0
  if [ "$1" = key ]; then
    xdotool key Escape
  else
    xdotool mousemove --window "$2" $((200 + 30 * (step % 2))) $((200 + 7 * step))
  fi
  wait_gone "$pid" 0.5
}

for row in "key primary" "key other" "pointer primary" "pointer other"; do
  set -- $row
  win=$primary_win
  [ "$2" = primary ] || win=$other_win
  # The pointer rests on that output, which then has the keyboard too.
  xdotool mousemove --window "$win" 300 250
  sleep 0.3
  start_display
  if ! shows_display; then
    fail "$row: the outputs showed $_shown pixels amiss (clocks on X11-1, black X11-2) ($(head -c 300 "$work/err"))"
    stop "$pid"
    continue
  fi
  sleep 2   # past the first refreshes, so that the mouse would count too
  running "$pid" || { fail "$row: the display ended by itself"; continue; }
  step=0
  wait_until 20 nudge "$1" "$win"
  ends_with "$pid" 0 "$row: the clocks on the primary, the other output black, no arrow; the $1 on the $2 output ends the display with 0" 1
done

# An output plugged in while the display runs.
xdotool mousemove --window "$primary_win" 300 250
sleep 0.3
start_display
if shows_display; then
  swaymsg -q create_output
  third=
  _third_black() { third=$(differing X11-3 black); [ "$third" = 0 ]; }
  if wait_until 5 _third_black; then
    pass "an output plugged in while the display runs is black at once"
  else
    fail "an output plugged in while the display runs shows $third pixels not black"
  fi
  sleep 1
  running "$pid" || fail "the display ended when an output came"
  shown=$(differing X11-1 "$work/expected.png")
  [ "$shown" = 0 ] || { cp "$work/X11-1.png" "${TMPDIR:-/tmp}/wayland-outputs-fail.png"; fail "the primary shows $shown pixels amiss after an output came"; }
  step=0
  wait_until 20 nudge key "$primary_win"
  ends_with "$pid" 0 "a key ends it afterwards with 0" 1
else
  fail "plug: the outputs showed $_shown pixels amiss"
fi

# A mode change under the pointer: the compositor puts the pointer back onto
# the smaller output, which is no one's movement; the display follows.
xdotool mousemove --window "$primary_win" 780 580
sleep 0.3
start_display
if shows_display; then
  "$(dirname "$exe")/clocksaver-snapshot" --time "$fixed_clock" --screen 640x480 \
    --settings "$saver.in1.ini" "$work/smaller.png" || exit 1
  sleep 2   # armed
  swaymsg -q output X11-1 resolution 640x480
  _follows() { amiss=$(differing X11-1 "$work/smaller.png"); [ "$amiss" = 0 ] || ! running "$pid"; }
  wait_until 10 _follows
  running "$pid" || fail "the mode change under the pointer ended the display"
  is "$amiss" 0 || fail "after the mode change to 640x480 the primary differs from the snapshot"
  swaymsg -q output X11-1 resolution 800x600
  wait_until 10 _shows
  is "$_shown" "0 0" || fail "back at 800x600 the outputs showed $_shown pixels amiss"
  step=0
  wait_until 20 nudge key "$primary_win"
  ends_with "$pid" 0 "a mode change under the pointer is no movement, the display follows it; a key ends it with 0" 1
else
  fail "mode: the outputs showed $_shown pixels amiss"
fi

# The primary at an output scale: at 2 exact; at 1.5 sway resamples what Qt
# draws at its scale of 2 (both say so in whole numbers only): how much.
for output_scale in 2 1.5; do
  swaymsg -q output X11-1 scale "$output_scale"
  start_display
  _exact() { amiss=$(differing X11-1 "$work/expected.png"); [ "$amiss" = 0 ] || ! running "$pid"; }
  if [ "$output_scale" = 2 ]; then
    wait_until 15 _exact
    if [ "$amiss" = 0 ]; then
      pass "at output scale 2 the primary equals the snapshot at its 800x600 pixels"
    else
      fail "at output scale 2 the primary differs from the snapshot in $amiss pixels"
    fi
  else
    sleep 3
    echo "at output scale 1.5: $(differing X11-1 "$work/expected.png") of 480000 pixels differ" \
      "from the snapshot, PSNR $(compare -metric PSNR "$work/X11-1.png" "$work/expected.png" null: 2>&1) dB"
  fi
  stop "$pid"
done

finish "wayland_outputs" "clocks on the primary, others black, ends by key and pointer on any output, a new output covered"
