#!/usr/bin/env bash
# The real display under its own X server: which arguments open it, the lock
# file, the layout on several screens, hands at a fixed clock time, and the
# rules that end it.   display.sh path/to/clocksaver path/to/host_window
set -u
binary=$(realpath "$1")
helper=$(realpath "$2")
here=$(dirname "$0")
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
. "$here/../lib/fixed_time.sh"

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT

# A fresh copy of the saver in a folder of its own; prints its path.
install_copy() {  # install_copy SUBPATH
  local target="$work/$1"
  mkdir -p "$(dirname "$target")"
  cp "$binary" "$target"
  echo "$target"
}

# like "r,g,b" red|yellow: near that colour after smooth scaling.
like() {
  local r g b
  IFS=, read -r r g b <<<"$1"
  case $2 in
    red) [ "$r" -gt 180 ] && [ "$g" -lt 90 ] && [ "$b" -lt 90 ] ;;
    yellow) [ "$r" -gt 180 ] && [ "$g" -gt 180 ] && [ "$b" -lt 90 ] ;;
  esac || { echo "     got '$1', wanted $2"; return 1; }
}

start_xvfb 800x600

# Arguments that name no mode end at once with 0 and leave no lock behind.
saver=$(install_copy args/clocksaver)
for arg in "" /s:1 /Sx S /p /P /a / -c c "x /S"; do
  # shellcheck disable=SC2086
  timeout 5 "$saver" $arg >/dev/null 2>&1
  code=$?
  check "'$arg' opens nothing and ends with 0" is "$code" 0
  check "'$arg' leaves no lock file" test ! -e "$saver.in1"
done

# /S opens the display; the lock file is there, empty, until a key ends it.
for arg in /S /s; do
  saver=$(install_copy "run$arg/clocksaver")
  "$saver" "$arg" & pid=$!
  window=$(wait_for_window '^Hauptwin$')
  check "$arg shows the display" test -n "$window"
  check "$arg holds an empty lock file" test -f "$saver.in1" -a ! -s "$saver.in1"
  timeout 3 "$saver" /S; second=$?
  check "a second /S while $arg runs ends with 0" is "$second" 0
  timeout 3 "$saver" /C; second=$?
  check "a /C while $arg runs ends with 0" is "$second" 0
  check "the second starts opened no window" is "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" 1
  xdotool key space
  wait_end "$pid" 5
  check "a key ends $arg with 0" is "$code" 0
  check "the lock file is gone after $arg" test ! -e "$saver.in1"
done

# Another window has the input focus: the display holds the keyboard while
# it covers the screen, so the key still reaches it.
xmessage -geometry 300x100+10+10 focus >/dev/null 2>&1 & other=$!
other_window=$(wait_for_window '^xmessage$')
saver=$(install_copy focus/clocksaver)
"$saver" /S & pid=$!
wait_for_window '^Hauptwin$' >/dev/null
xdotool windowfocus "$other_window" 2>/dev/null
sleep 0.2
xdotool key x
wait_end "$pid" 5
check "a key ends the display although another window had the focus" is "$code" 0
kill "$other" 2>/dev/null

# A copy killed outright leaves its file, which no longer blocks.
saver=$(install_copy killed/clocksaver)
"$saver" /S & pid=$!
wait_for_window '^Hauptwin$' >/dev/null
kill -KILL "$pid"; wait "$pid" 2>/dev/null
check "a killed copy leaves its lock file" test -e "$saver.in1"
"$saver" /S & pid=$!
window=$(wait_for_window '^Hauptwin$')
check "the next start after a kill runs" test -n "$window"
xdotool key Escape
wait_end "$pid" 5
check "and ends with 0" is "$code" 0

# SIGTERM, as idle daemons send it, ends the display the normal way.
"$saver" /S & pid=$!
wait_for_window '^Hauptwin$' >/dev/null
kill -TERM "$pid"
wait_end "$pid" 5
check "SIGTERM ends the display by the signal" is "$code" 143
check "SIGTERM removes the lock file" test ! -e "$saver.in1"

# A folder where the lock file belongs: one line naming it, exit 1.
saver=$(install_copy blocked/clocksaver)
mkdir "$saver.in1"
message=$(timeout 5 "$saver" /S 2>&1 >/dev/null); code=$?
check "a folder in the lock's place ends with 1" is "$code" 1
check "and says so in one line naming the file" \
  test "$(printf '%s\n' "$message" | wc -l)" = 1 -a -n "$(printf '%s' "$message" | grep -F "$saver.in1")"
check "no window opened" is "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" 0

# The lock file sits beside the executable, whatever dots its folders have.
for case in "My.Tools/clock:My.Tools/clock.in1" "Clocks/world.clock.scr:Clocks/world.clock.in1" \
            "Tools/clock.:Tools/clock.in1"; do
  path=${case%%:*} lock=${case#*:}
  saver=$(install_copy "names/$path")
  (cd / && "$saver" /S) & pid=$!
  window=$(wait_for_window '^Hauptwin$')
  check "$path locks $lock" test -f "$work/names/$lock"
  xdotool key a
  wait_end "$pid" 5
done

# Hands at a fixed time: local 00:00:15 puts the second hand at 3 o'clock,
# the minute and hour hands straight up; UTC one hour behind.
# Movement before the fifth refresh must not end it. The show, two paints
# and the first tick come within a few milliseconds here, the fifth refresh
# a tick later: the pointer moves the moment the window is on screen.
saver=$(install_copy hands/clocksaver)
python3 "$here/early_move.py" Hauptwin 300 200 & mover=$!
at_fixed_time "$saver" /S & pid=$!
wait "$mover"; moved=$?
window=$(wait_for_window '^Hauptwin$')
check "the pointer moved as the display opened" is "$moved" 0
sleep 1.5
check "mouse movement in the first moments does not end the display" running "$pid"
screenshot "$work/hands.png"
check "second hand red at 3 o'clock" is "$(pixel 161 487 "$work/hands.png")" 255,0,0
check "minute hand yellow at 12" is "$(pixel 111 437 "$work/hands.png")" 255,255,0
check "UTC second hand red at 3 o'clock" is "$(pixel 161 287 "$work/hands.png")" 255,0,0
check "UTC hour hand yellow towards 11" is "$(pixel 101 270 "$work/hands.png")" 255,255,0
check "caption white near row 560" test -n "$(for x in $(seq 560 4 760); do pixel "$x" 560 "$work/hands.png"; done | grep -x 255,255,255)"
xdotool mousemove 420 320
wait_end "$pid" 5
check "mouse movement later ends the display with 0" is "$code" 0

# The pointer rests over the picture from before the start: pressing its
# buttons once the display is armed is no movement and must not end it; a
# real move then does.
saver=$(install_copy click/clocksaver)
xdotool mousemove 400 300
"$saver" /S & pid=$!
wait_for_window '^Hauptwin$' >/dev/null
sleep 2
for button in 1 3; do
  xdotool click "$button"
  sleep 0.5
  check "a press of button $button without movement does not end the display" running "$pid"
done
xdotool mousemove 430 330
wait_end "$pid" 5
check "a move after the presses ends it with 0" is "$code" 0

# The settings beside the executable: caption and both offsets take effect,
# and the screen shows what the snapshot tool renders for the same time.
saver=$(install_copy settings/clocksaver)
printf 'Hallo 2010\r\n2\r\n-3\r\n' >"$saver.in1.ini"
at_fixed_time "$saver" /S & pid=$!
window=$(wait_for_window '^Hauptwin$')
sleep 1.5
screenshot "$work/settings.png"
xdotool key q
wait_end "$pid" 5
check "local offset 2: hour hand towards 2 o'clock" is "$(pixel 129 477 "$work/settings.png")" 255,255,0
check "UTC offset -3: hour hand towards 9 o'clock" is "$(pixel 91 287 "$work/settings.png")" 255,255,0
"$(dirname "$binary")/clocksaver-snapshot" --time 00:00:15 --settings "$saver.in1.ini" --refreshes 6 "$work/expected.png"
differing=$(compare -metric AE "$work/settings.png" "$work/expected.png" null: 2>&1)
check "the screen equals the snapshot of the same settings and time" is "$differing" 0
stop_xvfb

# Layout on other screens: full width, centred, black bands where the
# picture is shorter than the screen, and movement over them does not end it.
for screen in 1280x1024 1920x1080; do
  start_xvfb "$screen"
  saver=$(install_copy "layout$screen/clocksaver")
  at_fixed_time "$saver" /S & pid=$!
  window=$(wait_for_window '^Hauptwin$')
  sleep 1.8
  screenshot "$work/layout$screen.png"
  if [ "$screen" = 1280x1024 ]; then
    check "1280x1024: black band above" is "$(pixel 640 10 "$work/layout$screen.png")" 0,0,0
    check "1280x1024: black band below" is "$(pixel 640 1015 "$work/layout$screen.png")" 0,0,0
    check "1280x1024: picture from row 32" test "$(pixel 640 40 "$work/layout$screen.png")" != 0,0,0
    xdotool mousemove 600 5; sleep 0.2; xdotool mousemove 700 10; sleep 0.5
    check "movement over the black band does not end it" running "$pid"
  else
    check "1920x1080: no black band" test "$(pixel 960 2 "$work/layout$screen.png")" != 0,0,0 -a \
      "$(pixel 960 1077 "$work/layout$screen.png")" != 0,0,0
    # Scaled 2.4 times and 180 rows up: picture (161, 287) and (111, 237)
    # of the UTC dial land at screen (386, 509) and (266, 389).
    check "1920x1080: UTC second hand red at 3 o'clock" like "$(pixel 386 509 "$work/layout$screen.png")" red
    check "1920x1080: UTC minute hand yellow at 12" like "$(pixel 266 389 "$work/layout$screen.png")" yellow
  fi
  xdotool key Shift_L
  wait_end "$pid" 5
  check "$screen: a modifier key alone ends it with 0" is "$code" 0
  stop_xvfb
done

# Monitors side by side on one screen, A (1280 x 768, primary) and B
# (1024 x 768) to its right: the picture on A, black over B, and once the
# display is armed a key or three moves of the pointer on either end it;
# the pointer shows over neither.
# Then a monitor C plugged in while the display runs is covered at once,
# and with A gone the picture moves to the first monitor left.
two_monitors() {
  xrandr --setmonitor '*A' 1280/338x768/203+0+0 none >/dev/null
  xrandr --setmonitor B 1024/270x768/203+1280+0 none >/dev/null
}
start_xvfb 3328x768
output=$(xrandr | awk '/ connected/ {print $1; exit}')
xrandr --newmode 2304x768 60 2304 2312 2320 2328 768 769 770 771 2>/dev/null
xrandr --addmode "$output" 2304x768
xrandr --output "$output" --mode 2304x768
two_monitors
saver=$(install_copy monitors/clocksaver)
for row in "key A 640" "key B 1790" "pointer A 640" "pointer B 1790"; do
  read -r how monitor x <<<"$row"
  xdotool mousemove "$x" 400
  shown=$("$helper" --cursor)
  "$saver" /S & pid=$!
  wait_for_window '^Hauptwin$' >/dev/null
  sleep 2
  if [ "$how" = key ]; then
    check "monitors: no pointer over $monitor (before the start $shown pixels of it)" \
      is "$("$helper" --cursor)" 0
    screenshot "$work/monitors.png"
    check "monitors: the picture on A" test "$(pixel 640 400 "$work/monitors.png")" != 0,0,0
    check "monitors: black over B" is "$(near "$work/monitors.png" 1024x768+1280+0 black)" 786432
    xdotool key Return
  else
    for step in 1 2 3; do xdotool mousemove $((x + 20 * step)) $((400 + 10 * step)); sleep 0.1; done
  fi
  wait_end "$pid" 5
  check "monitors: a $how on $monitor ends it with 0" is "$code" 0
done
"$saver" /S & pid=$!
wait_for_window '^Hauptwin$' >/dev/null
sleep 1
xrandr --output "$output" --mode 3328x768
xrandr --setmonitor C 1024/270x768/203+2304+0 none >/dev/null
sleep 1
screenshot "$work/plugged.png"
check "monitors: C plugged in is black at once" is "$(near "$work/plugged.png" 1024x768+2304+0 black)" 786432
check "monitors: the picture stays on A" test "$(pixel 640 400 "$work/plugged.png")" != 0,0,0
xrandr --delmonitor A >/dev/null
sleep 1
screenshot "$work/moved.png"
check "monitors: with the primary gone, the picture moves to the first, B" \
  test "$(pixel 1792 400 "$work/moved.png")" != 0,0,0
check "monitors: and A is black" is "$(near "$work/moved.png" 1280x768+0+0 black)" 983040
xdotool key Return
wait_end "$pid" 5
check "monitors: a key then ends it with 0" is "$code" 0
stop_xvfb

# Run by XScreenSaver: it hands over a window of its own, which the display
# covers, and it ends the display with SIGTERM.
start_xvfb 1024x768
xmessage -geometry 640x480+100+100 host >/dev/null 2>&1 & host=$!
host_window=$(wait_for_window '^xmessage$')
saver=$(install_copy xscreensaver/clocksaver)
XSCREENSAVER_WINDOW=$host_window "$saver" /S & pid=$!
sleep 1.8
screenshot "$work/host.png"
check "XSCREENSAVER_WINDOW: the picture fills the window handed over" \
  test "$(pixel 400 300 "$work/host.png")" != 0,0,0 -a "$(pixel 105 105 "$work/host.png")" != 0,0,0
check "XSCREENSAVER_WINDOW: nothing outside it" is "$(pixel 900 700 "$work/host.png")" 0,0,0
kill -TERM "$pid"
wait_end "$pid" 5
check "XSCREENSAVER_WINDOW: SIGTERM ends it by the signal" is "$code" 143
check "XSCREENSAVER_WINDOW: the lock file is gone" test ! -e "$saver.in1"
check "XSCREENSAVER_WINDOW: the window handed over is still there" running "$host"
kill "$host" 2>/dev/null
stop_xvfb

finish "display end-to-end"
