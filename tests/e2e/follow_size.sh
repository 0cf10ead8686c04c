#!/usr/bin/env bash
# The display follows a change of its size: a screen whose mode changes
# under it, on a bare X server (as with xss-lock or xautolock) and under a
# window manager, and a host window that is resized. Each time, and after
# the change back, what it shows equals the snapshot tool's whole frame at
# the new size pixel for pixel, at a fixed clock.
#   follow_size.sh path/to/clocksaver path/to/host_window   (exit 77: skipped)
set -u
binary=$(realpath "$1")
helper=$(realpath "$2")
here=$(dirname "$0")
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
. "$here/../lib/fixed_time.sh"
snapshot=$(dirname "$binary")/clocksaver-snapshot

needs openbox

work=$(mktemp -d)
pid= wm= host=
cleanup() {
  stop "$pid" "$wm" "$host"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

saver=$(saver_copy "$binary" "$work") || exit 1

# A screenshot of WINDOW that equals NAME's expected picture; the pixels
# that differ in $differing.
shows_expected() {  # shows_expected WINDOW NAME
  screenshot "$work/$2.png" "$1"
  differing=$(compare -metric AE "$work/$2.png" "$work/$2-expected.png" null: 2>&1)
  [ "$differing" = 0 ]
}
# The screenshot of WINDOW (the root: "root") equals the snapshot at WxH,
# within a few seconds of the change.
same_as_snapshot() {  # same_as_snapshot WINDOW WxH NAME
  local differing
  "$snapshot" --time "$fixed_clock" --screen "$2" --settings "$saver.in1.ini" --refreshes 6 \
    "$work/$3-expected.png" || return 1
  sleep 0.5
  wait_until 10 shows_expected "$1" "$3" && return 0
  echo "     $differing pixels differ"
  return 1
}

# Ends the saver started as $pid with a key, or with what is given
# instead; it must end with 0.
stop_saver() {  # stop_saver WHAT [COMMAND...]
  local what=$1
  shift
  if [ $# -gt 0 ]; then "$@"; else xdotool key q; fi
  ends_with "$pid" 0 "$what"
  pid=
}

# The X server's only output in MODE (WxH), added first where it is new.
set_mode() {  # set_mode WxH
  local output w=${1%x*} h=${1#*x}
  output=$(xrandr | awk '/ connected/ {print $1; exit}')
  if ! xrandr | grep -q "^ *$1 "; then
    xrandr --newmode "$1" 60 "$w" $((w + 8)) $((w + 16)) $((w + 24)) \
      "$h" $((h + 1)) $((h + 2)) $((h + 3)) 2>/dev/null
    xrandr --addmode "$output" "$1"
  fi
  xrandr --output "$output" --mode "$1"
}

# The display in WINDOW starts at START and, each time RESIZE gives it
# another size, follows: then it is still running.
follows() {  # follows WHAT WINDOW WHOSE RESIZE START SIZE...
  local what=$1 window=$2 whose=$3 resize=$4 start=$5 size
  shift 5
  check "$what: $start at the start" same_as_snapshot "$window" "$start" "$what-start"
  for size in "$@"; do
    "$resize" "$size"
    check "$what: follows $whose to $size" same_as_snapshot "$window" "$size" "$what-$size"
  done
  check "$what: still running" running "$pid"
}
resize_host() { echo "resize $1" >&"$host_in"; }

# The pointer rests where the smaller mode has no room: the server moves
# it, and that is no one's movement; a real one afterwards ends the display.
# Also where the toolkit scales (by a factor, or by Xft.dpi): the rule is
# in the server's pixels. Rows: setting, ending, scale, modes, pointer.
for row in "bare key 1 1024x768 800x600 900,700" "bare mouse 1 1024x768 800x600 900,700" \
           "openbox key 1 1024x768 800x600 900,700" "openbox mouse 1 1024x768 800x600 900,700" \
           "bare mouse 1.5 1920x1080 1024x768 1500,900" "bare mouse 2 1920x1080 1024x768 1500,900" \
           "bare mouse dpi192 1920x1080 1024x768 1500,900"; do
  read -r setting ending scale big small at <<<"$row"
  name=$setting
  [ "$scale" = 1 ] || name="$setting at $scale"
  start_xvfb "$big"
  if [ "$setting" = openbox ]; then
    openbox >/dev/null 2>&1 & wm=$!
    wait_until 5 xdotool search --class openbox >/dev/null 2>&1
  fi
  factor=1
  case $scale in
    dpi*) echo "Xft.dpi: ${scale#dpi}" | xrdb -merge ;;
    *) factor=$scale ;;
  esac
  xdotool mousemove "${at%,*}" "${at#*,}"
  QT_SCALE_FACTOR=$factor at_fixed_time "$saver" /S & pid=$!
  wait_for_window '^Hauptwin$' >/dev/null
  follows "$name" root "the screen" set_mode "$big" "$small" "$big"
  if [ "$ending" = key ]; then
    stop_saver "$name: a key ends it with 0"
  else
    stop_saver "$name: a movement after the changes ends it with 0" xdotool mousemove 300 300
  fi
  stop "$wm"
  wm=
  stop_xvfb
done

# A host window, resized and resized back.
start_xvfb 1024x768
mkfifo "$work/host.in"
"$helper" 900x700+0+0 <"$work/host.in" >"$work/host.out" & host=$!
exec {host_in}>"$work/host.in"
wait_until 5 test -s "$work/host.out"
window=$(head -1 "$work/host.out")
XSCREENSAVER_WINDOW=$window at_fixed_time "$saver" /S & pid=$!
follows "host window" "$window" it resize_host 900x700 640x480 900x700
stop_saver "host window: its end ends it with 0" eval 'echo destroy >&"$host_in"'

finish "size changes end-to-end"
