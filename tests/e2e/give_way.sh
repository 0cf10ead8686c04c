#!/usr/bin/env bash
# A preview gives way to a blank and comes back, with a small program of
# ours standing in for the host: a 400 x 300 window at +600+400 holds a
# preview, a 1024 x 768 window at 0,0 is handed to a second copy. On a
# 1024 x 768 screen that is a blank: the preview lets go of the lock and
# waits black at no cost, the blank shows the clocks, and once it has ended
# the preview takes the lock again and shows the clocks. On a 1280 x 1024
# screen the second window covers no monitor, so it is a preview too and
# stays black. Stop signals end a waiting preview by the signal, lock-less.
#   give_way.sh path/to/clocksaver path/to/host_window
set -u
binary=$(realpath "$1")
helper=$(realpath "$2")
here=$(dirname "$0")
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
. "$here/../lib/host.sh"
needs Xvfb import convert

work=$(mktemp -d)
hosts=()
copies=()
cleanup() {
  stop "${copies[@]}" "${hosts[@]}"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

saver=$work/saver/clocksaver
mkdir -p "$work/saver"
cp "$binary" "$saver"
lock=$saver.in1

holds_lock() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q "\.in1$"; }
# The colour at X,Y of the screen.
at() { screenshot "$work/shot.png" && pixel "$1" "$2" "$work/shot.png"; }
drawn_at() { [ "$(at "$1" "$2")" != 0,0,0 ]; }
black_at() { [ "$(at "$1" "$2")" = 0,0,0 ]; }
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# A copy in the host window named; its pid in $copy.
start_copy() {  # start_copy WINDOW
  XSCREENSAVER_WINDOW=$1 "$saver" /S 2>>"$work/stderr" &
  copy=$!
  copies+=("$copy")
}

start_xvfb 1024x768
open_host preview 400x300+600+400; preview_in=$host_in
start_copy "$host_id"; preview=$copy
check "the preview takes the lock" wait_until 10 holds_lock "$preview"
check "and shows the clocks" wait_until 5 drawn_at 800 550

open_host blank 1024x768+0+0; blank_in=$host_in blank_window=$host_id
start_copy "$blank_window"; blank=$copy
check "the blank takes the lock" wait_until 5 holds_lock "$blank"
# Waiting, it tries the lock once a second: its file is open for a moment then.
gave_way() { running "$preview" && ! holds_lock "$preview"; }
check "the preview gave way and waits" wait_until 3 gave_way
check "the blank shows the clocks" wait_until 5 drawn_at 512 384
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
ticks=$(cpu "$preview") woke=$(wakeups "$preview")
sleep 3
used=$(($(cpu "$preview") - ticks)) woke=$(($(wakeups "$preview") - woke))
echo "     the waiting preview used $used CPU ticks in 3 s, its main thread woke $woke times"
check "the waiting preview uses no CPU" test "$used" -le 3

# The host ends its blank: SIGTERM, then the window goes.
kill -TERM "$blank"
wait_end "$blank" 5
check "the blank ends by SIGTERM" is "$code" 143
echo destroy >&"$blank_in"
check "the preview takes the lock again" wait_until 5 holds_lock "$preview"
check "and shows the clocks again" wait_until 5 drawn_at 800 550

# Asked again, it gives way again; ended while it waits, it leaves no lock.
open_host blank2 1024x768+0+0
start_copy "$host_id"; blank=$copy
check "a second blank takes the lock" wait_until 5 holds_lock "$blank"
kill -TERM "$preview"
wait_end "$preview" 5
check "the waiting preview ends by SIGTERM" is "$code" 143
kill -TERM "$blank"
wait_end "$blank" 5
check "no lock is left" test ! -e "$lock"
check "nothing said on stderr" test ! -s "$work/stderr"
stop "${hosts[@]}"
hosts=()
stop_xvfb

# A larger screen: the 1024 x 768 window is a preview as well.
start_xvfb 1280x1024
open_host preview2 400x300+600+400
start_copy "$host_id"; preview=$copy
check "1280 x 1024: the preview takes the lock" wait_until 10 holds_lock "$preview"
open_host second 1024x768+0+0
start_copy "$host_id"; second=$copy
sleep 2
check "1280 x 1024: the second window is a preview, black, without the lock" \
  eval 'running "$second" && ! holds_lock "$second" && black_at 300 200'
# (under the second window, so not on the screen)
check "1280 x 1024: the first preview goes on" eval 'running "$preview" && holds_lock "$preview"'

finish "preview gives way and comes back"
