#!/usr/bin/env bash
# The display in a window handed over as XScreenSaver does it, by a small
# program of ours standing in for the host: the copy ends when that window
# is destroyed or the X server goes; a second copy keeps its own window
# black, at no cost, until it is ended, and touches no file. At any scale
# the picture fills the window exactly; a blank on another monitor stays
# black whatever the monitors' scales; under a window manager nothing is
# asked of it.
#   host_window.sh path/to/clocksaver path/to/host_window
set -u
binary=$(realpath "$1")
helper=$(realpath "$2")
here=$(dirname "$0")
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
. "$here/../lib/host.sh"
. "$here/../lib/fixed_time.sh"
snapshot=$(dirname "$binary")/clocksaver-snapshot


work=$(mktemp -d)
hosts=()
cleanup() {
  stop "${hosts[@]}"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

saver=$work/saver/clocksaver
mkdir -p "$work/saver"
cp "$binary" "$saver"
lock=$saver.in1


# CPU ticks and wake-ups of the main thread of PID over S seconds.
cost_over() {  # cost_over PID S  -> "ticks wakeups"
  local a b wa wb
  a=$(awk '{print $14 + $15}' "/proc/$1/stat")
  wa=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status")
  sleep "$2"
  b=$(awk '{print $14 + $15}' "/proc/$1/stat")
  wb=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status")
  echo "$((b - a)) $((wb - wa))"
}
# Whether PID has used no CPU since the last look, half a second ago (or
# has ended: then $now is empty).
still_since_last() {
  now=$(awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null) || { now=; return 0; }
  [ "$now" = "$last" ] && return 0
  last=$now
  sleep 0.5
  return 1
}
# Waits (up to 10 s) until PID has used no CPU for half a second: started.
settled() {
  local last=-1 now
  wait_until 10 still_since_last "$1" && [ -n "$now" ]
}
at_most() { [ "$1" -le "$2" ] || { echo "     $1 is more than $2"; return 1; }; }
lock_state() { stat -c '%i %s %Y' "$lock" 2>/dev/null; }

start_xvfb 1024x768
open_host first 640x480+0+0; first=$host_id first_in=$host_in
open_host second 320x240+700+0; second=$host_id second_in=$host_in

XSCREENSAVER_WINDOW=$first "$saver" /S 2>"$work/display.err" & display=$!
wait_until 5 test -e "$lock"
sleep 1.5
check "the display runs in the window handed over" running "$display"
held=$(lock_state)
files=$(ls -a "$work/saver")

# A second copy in a window of its own: black, waiting, holding nothing.
XSCREENSAVER_WINDOW=$second "$saver" /S 2>"$work/waiting.err" & waiting=$!
sleep 1.5
check "a second copy in a host window keeps running" running "$waiting"
settled "$waiting"
read -r ticks wakeups < <(cost_over "$waiting" 3)
echo "     waiting copy over 3 s: $ticks CPU ticks, $wakeups wake-ups"
check "it uses no CPU while it waits" at_most "$ticks" 5
check "it does not wake up while it waits" at_most "$wakeups" 3
screenshot "$work/two.png"
check "its window is black" is "$(pixel 860 120 "$work/two.png")" 0,0,0
check "the display's window shows the picture" test "$(pixel 320 240 "$work/two.png")" != 0,0,0
check "the lock is the display's, untouched" is "$(lock_state)" "$held"
check "no file was added" is "$(ls -a "$work/saver")" "$files"

destroy_host "$second_in"
wait_end "$waiting" 1
check "the waiting copy ends within a second of its window's end, with 0" is "$code" 0
check "having said nothing" is "$(cat "$work/waiting.err")" ""
check "the display goes on" running "$display"

# Signals end a waiting copy the normal way too; so does the end of the
# display, which leaves the waiting copy as it is: it never takes the lock.
for signal in TERM INT HUP; do
  open_host "sig$signal" 320x240+700+300
  XSCREENSAVER_WINDOW=$host_id "$saver" /S & waiting=$!
  settled "$waiting"
  kill -"$signal" "$waiting"
  wait_end "$waiting" 5
  check "SIG$signal ends a waiting copy by the signal" is "$code" $((128 + $(kill -l "$signal")))
done

open_host late 320x240+700+300; late_in=$host_in
XSCREENSAVER_WINDOW=$host_id "$saver" /S & waiting=$!
sleep 1

destroy_host "$first_in"
wait_end "$display" 1
check "the display ends within a second of its window's end, with 0" is "$code" 0
check "and its lock file is gone" test ! -e "$lock"
check "and it said nothing" is "$(cat "$work/display.err")" ""
sleep 0.5
check "the waiting copy stays and takes no lock" test ! -e "$lock" -a -d "/proc/$waiting"
destroy_host "$late_in"
wait_end "$waiting" 1
check "then ends with its window, with 0" is "$code" 0

# Two monitors, the left one primary: a window that covers the right one
# is a blank there and stays black; a smaller one on it is a preview in a
# settings window and shows the clocks (before, it was black too).
output=$(xrandr | awk '/ connected/ {print $1; exit}')
xrandr --setmonitor '*left' 700/185x768/203+0+0 "$output" >/dev/null
xrandr --setmonitor right 324/86x768/203+700+0 none >/dev/null
open_host blank 324x768+700+0; blank_in=$host_in
XSCREENSAVER_WINDOW=$host_id "$saver" /S & blank=$!
open_host preview 300x200+710+500; preview_in=$host_in
XSCREENSAVER_WINDOW=$host_id "$saver" /S & preview=$!
preview_drawn() { screenshot "$work/monitors.png"; [ "$(pixel 860 600 "$work/monitors.png")" != 0,0,0 ]; }
wait_until 5 test -e "$lock"
settled "$blank"
wait_until 10 preview_drawn
screenshot "$work/monitors.png"
check "a blank on the other monitor stays black" is "$(pixel 862 200 "$work/monitors.png")" 0,0,0
check "a preview on the other monitor shows the clocks" \
  test "$(pixel 860 600 "$work/monitors.png")" != 0,0,0
destroy_host "$preview_in"
destroy_host "$blank_in"
wait_end "$preview" 2
wait_end "$blank" 2
# A window as large as the monitor but ten pixels off it (as a host keeps
# one after the monitors changed) is a blank there too.
open_host shifted 324x768+690+0; shifted_in=$host_in
XSCREENSAVER_WINDOW=$host_id "$saver" /S & shifted=$!
settled "$shifted"
screenshot "$work/shifted.png"
check "a blank ten pixels off the other monitor stays black" is "$(pixel 862 384 "$work/shifted.png")" 0,0,0
check "and takes no lock" test ! -e "$lock"
destroy_host "$shifted_in"
wait_end "$shifted" 2
xrandr --delmonitor right >/dev/null
xrandr --delmonitor left >/dev/null

# At the toolkit's scale of 2, a blank's window over the whole screen and a
# preview's smaller one show the snapshot's frame at their own size.
window_shows() {  # window_shows WINDOW EXPECTED
  screenshot "$work/shown.png" "$1"
  differing=$(compare -metric AE "$work/shown.png" "$2" null: 2>&1)
  [ "$differing" = 0 ]
}
for geometry in 1024x768+0+0 400x300+300+200; do
  size=${geometry%%+*}
  "$snapshot" --time "$fixed_clock" --screen "$size" --refreshes 6 "$work/expected.png"
  open_host "scaled$size" "$geometry"; scaled_in=$host_in
  QT_SCALE_FACTOR=2 XSCREENSAVER_WINDOW=$host_id at_fixed_time "$saver" /S & scaled=$!
  if wait_until 10 window_shows "$host_id" "$work/expected.png"; then
    pass "scale 2: a host window of $size shows the snapshot's frame"
  else
    fail "scale 2: a host window of $size shows the snapshot's frame ($differing pixels differ)"
  fi
  destroy_host "$scaled_in"
  wait_end "$scaled" 2
done

# Without a host window a second copy still ends at once.
open_host third 640x480+0+0
XSCREENSAVER_WINDOW=$host_id "$saver" /S 2>"$work/display.err" & display=$!
sleep 1.5
env -u XSCREENSAVER_WINDOW timeout 3 "$saver" /S; second_code=$?
check "a second copy without a host window ends at once with 0" is "$second_code" 0

# The X server ends under the display and under a waiting copy: each ends
# with a non-zero code and one line, and the lock is gone.
open_host fourth 320x240+700+0
XSCREENSAVER_WINDOW=$host_id "$saver" /S 2>"$work/waiting.err" & waiting=$!
sleep 1.5
stop_xvfb
wait_end "$display" 2
echo "     display ended with $code"
check "the display ends when the X server goes" test "$code" != timeout -a "$code" != 0
wait_end "$waiting" 2
check "so does the waiting copy" test "$code" != timeout -a "$code" != 0
check "the lock file is gone" test ! -e "$lock"
for who in display waiting; do
  echo "     $who said: $(cat "$work/$who.err")"
  check "$who: one line on standard error" is "$(wc -l <"$work/$who.err")" 1
  check "$who: naming the lost display" grep -q "lost the connection to the display" "$work/$who.err"
done

# Monitors of 1920 x 1080 (primary) and 2560 x 1440, the toolkit scaling
# the second by 1.5: a blank's window over the second stays black.
start_xvfb 4480x1440
xrandr --setmonitor '*A' 1920/508x1080/286+0+0 none >/dev/null
xrandr --setmonitor B 2560/677x1440/381+1920+0 none >/dev/null
open_host secondary 2560x1440+1920+0; secondary_in=$host_in
QT_SCREEN_SCALE_FACTORS="1;1.5" XSCREENSAVER_WINDOW=$host_id "$saver" /S & blank=$!
settled "$blank"
screenshot "$work/secondary.png"
check "1 and 1.5: a blank on the 2560 x 1440 monitor stays black" \
  is "$(convert "$work/secondary.png" -crop 2560x1440+1920+0 +repage -format '%[max]' info:)" 0
check "and takes no lock" test ! -e "$lock"
destroy_host "$secondary_in"
wait_end "$blank" 2
stop_xvfb

# Under a window manager, copies in a host's window (a blank and a preview)
# send it nothing: no client message reaches the root window.
if command -v openbox >/dev/null; then
  start_xvfb 1024x768
  openbox >/dev/null 2>&1 & wm=$!
  hosts+=("$wm")
  wait_until 5 xdotool search --class openbox >/dev/null 2>&1
  "$helper" --listen >"$work/root.log" & listener=$!
  hosts+=("$listener")
  wait_until 5 test -s "$work/root.log"
  open_host wm-blank 1024x768+0+0; wm_blank_in=$host_in
  XSCREENSAVER_WINDOW=$host_id "$saver" /S & blank=$!
  sleep 2
  destroy_host "$wm_blank_in"
  wait_end "$blank" 2
  open_host wm-preview 320x240+100+100; wm_preview_in=$host_in
  XSCREENSAVER_WINDOW=$host_id "$saver" /S & preview=$!
  sleep 2
  destroy_host "$wm_preview_in"
  wait_end "$preview" 2
  check "under openbox: no client message to the root window" is "$(grep -c 'client message' "$work/root.log")" 0
  xdotool set_desktop 0 2>/dev/null
  check "(which the listener would have heard)" wait_until 3 grep -q 'client message' "$work/root.log"
  stop_xvfb
else
  echo "SKIP: openbox is not installed: no test under a window manager"
fi

finish "host window end-to-end"
