#!/usr/bin/env bash
# X servers of other depths: on 15, 16 and 30 bits the screen equals the
# snapshot tool's whole frame within what the depth can hold, at a fixed
# clock; on 8 bits of palette colours both modes say why in one line and
# end with 1.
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
saver=$work/saver/clocksaver
mkdir -p "$work/saver"
cp "$binary" "$saver"
printf 'QZ0TRX  73 de Hans Berlin\r\n2\r\n-3\r\n' >"$saver.in1.ini"
"$snapshot" --time "$fixed_clock" --screen 1024x768 --settings "$saver.in1.ini" --refreshes 6 \
  "$work/expected.png" || exit 1

# Five bits a colour are within 4 % of the full value.
same_within_depth() {
  local differing
  for _ in $(seq 20); do
    sleep 0.5
    screenshot "$work/shot.png"
    differing=$(compare -metric AE -fuzz 4% "$work/shot.png" "$work/expected.png" null: 2>&1)
    [ "$differing" = 0 ] && return 0
  done
  echo "     $differing pixels differ"
  return 1
}

for depth in 15 16 30; do
  start_xvfb "1024x768x$depth"
  at_fixed_time "$saver" /S & pid=$!
  wait_for_window '^Hauptwin$' >/dev/null
  check "$depth bits: the screen equals the snapshot" same_within_depth
  xdotool key q
  ends_with "$pid" 0 "$depth bits: a key ends it with 0"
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

finish "depths" "15, 16 and 30 bits show the frame; 8 bits end with 1 and say why"
