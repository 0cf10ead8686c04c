#!/usr/bin/env bash
# The real xautolock starts its locker with standard input, output and
# error closed: the saver opens /dev/null on them first thing, so that the
# lock file and the X connection never take their numbers. Then a key ends
# it the normal way.            xautolock.sh path/to/clocksaver  (77: skipped)
set -u
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
needs xautolock Xvfb xdotool

work=$(mktemp -d)
daemon=
trap 'stop "$daemon"; stop_xvfb; rm -rf "$work"' EXIT
cp "$binary" "$work/clocksaver"
start_xvfb 800x600 || { echo "SKIP: Xvfb cannot start here"; exit 77; }

# It closes them when it detaches, as it does unless told -noclose; what
# it started then is the one to watch, not the shell's child.
xautolock -time 60 -locker "$work/clocksaver /S" -nowlocker "$work/clocksaver /S" \
  >/dev/null 2>&1 &
for _ in $(seq 50); do daemon=$(pgrep -f "^xautolock -time 60 -locker $work/" | head -1); [ -n "$daemon" ] && break; sleep 0.1; done
saver=
for _ in $(seq 100); do
  xautolock -locknow 2>/dev/null
  saver=$(pgrep -f "^$work/clocksaver /S" | head -1)
  [ -n "$saver" ] && break
  sleep 0.1
done
[ -n "$saver" ] || { echo "FAIL: xautolock did not start the saver"; exit 1; }
win=$(wait_window "$saver" 10)
check "the saver shows a window" test -n "$win"
for fd in 0 1 2; do
  check "descriptor $fd is /dev/null" is "$(readlink "/proc/$saver/fd/$fd")" /dev/null
done
check "the lock file is on a descriptor of its own" \
  test -n "$(find "/proc/$saver/fd" -lname "$work/clocksaver.in1" -name '[3-9]*')"
[ -n "$win" ] && xdotool windowfocus --sync "$win" key Escape
check "a key ends it" wait_gone "$saver" 5
check "no lock file left" test ! -e "$work/clocksaver.in1"

finish "xautolock"
