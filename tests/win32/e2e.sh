#!/usr/bin/env bash
# The real clocksaver.scr under Wine on the caller's X display (Xvfb),
# driven with xdotool, checked by screenshots and the file system.
#   e2e.sh SCR WINE_RUN
# Ends with 77 (skipped) where there is no display or no xdotool.
set -uo pipefail
scr=$(realpath "$1") run=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
needs xdotool convert xwininfo

work=$(mktemp -d "${TMPDIR:-/tmp}/clocksaver-win-e2e.XXXXXX")
dir=$work/Uhr.Sammlung   # a dot in the folder's name must not move the files
mkdir -p "$dir"
cp "$scr" "$dir/clocksaver.scr"
lock=$dir/clocksaver.in1
ini=$dir/clocksaver.in1.ini
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT


# Starts the saver in the background; its pid in $saver.
start() {
  ( cd "$work" && exec "$run" "$dir/clocksaver.scr" "$@" >"$work/out" 2>&1 ) &
  saver=$!
  pids+=("$saver")
}
hex() { od -An -tx1 | tr -d ' \n'; }

read -r sw sh < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
# Where the layout puts the dials on this screen (picture 800 x 600).
ph=$(( (600 * sw + 400) / 800 ))
top=$(( (sh - ph) / 2 ))
scale() { echo $(( ($1 * sw + 400) / 800 )); }

# --- arguments that open nothing ------------------------------------------
for args in "" "/P 1234" "/p" "/A" "/Sx" "/s:1" "x /S"; do
  # shellcheck disable=SC2086
  start $args
  wait_end "$saver" 10; rc=$code
  if [ "$rc" = 0 ] && [ ! -e "$lock" ]; then pass "'$args' opens nothing"; else fail "'$args': exit $rc"; fi
done

# --- the display: picture, hands, lock, key -----------------------------------
start /S
display=$saver
if focused Hauptwin; then
  pass "/S shows the display, focused"
  [ -f "$lock" ] && [ ! -s "$lock" ] && pass "lock file beside the .scr, empty" || fail "no empty lock file"
  sleep 1
  screenshot "$work/screen.png"
  [ -n "${E2E_SHOTS:-}" ] && cp "$work/screen.png" "$E2E_SHOTS/win-display.png"
  for dial in 215 415; do
    x=$(scale 39) y=$(( top + $(scale $dial) )) w=$(scale 145)
    yellow=$(near "$work/screen.png" "${w}x$w+$x+$y" yellow)
    red=$(near "$work/screen.png" "${w}x$w+$x+$y" red)
    if [ "$yellow" -gt 40 ] && [ "$red" -gt 10 ]; then
      pass "hands on the dial at $dial ($yellow yellow, $red red pixels)"
    else
      fail "dial at $dial: $yellow yellow, $red red pixels"
    fi
  done
  if [ "$top" -gt 0 ]; then
    black=$(near "$work/screen.png" "${sw}x$top+0+0" black)
    [ "$black" -ge $(( sw * top * 9 / 10 )) ] && pass "black band above the picture" || fail "band above: $black black pixels"
  fi
  # A second copy ends at once, in either mode.
  start /S
  { wait_end "$saver" 10; [ "$code" = 0 ]; } && pass "a second /S ends at once with 0" || fail "second /S"
  start /c
  { wait_end "$saver" 10; [ "$code" = 0 ]; } && pass "/c while the display runs ends at once with 0" || fail "/c while running"
  xdotool key x
  wait_end "$display" 10; rc=$code
  [ "$rc" = 0 ] && [ ! -e "$lock" ] && pass "a key ends with 0, lock gone" || fail "after key: exit $rc"
else
  fail "/S opened no focused window"
fi

# --- the mouse: only after five refreshes, only over the picture ---------------
xdotool mousemove $(( sw / 2 )) $(( sh / 2 ))
start /S
if focused Hauptwin; then
  t0=$(date +%s%N)
  xdotool mousemove_relative 5 5
  early=$(( ($(date +%s%N) - t0) / 1000000 ))
  sleep 0.3
  if [ "$early" -lt 300 ]; then
    { wait_end "$saver" 0.1; [ "$code" = timeout ]; } && pass "an early move is ignored" || fail "an early move ended the display"
  else
    echo "note: the early move took ${early} ms, not judged"
  fi
  sleep 2
  if [ "$top" -gt 2 ]; then
    xdotool mousemove 10 1; sleep 0.2; xdotool mousemove 30 1; sleep 0.5
    { wait_end "$saver" 0.1; [ "$code" = timeout ]; } && pass "moves over the black band are ignored" || fail "a move over the band ended it"
  fi
  xdotool mousemove $(( sw / 2 )) $(( sh / 2 )); sleep 0.1; xdotool mousemove_relative 7 7
  wait_end "$saver" 5; rc=$code
  [ "$rc" = 0 ] && [ ! -e "$lock" ] && pass "a later move ends with 0, lock gone" || fail "later move: exit $rc"
else
  fail "/S opened no focused window for the mouse"
fi

# --- a copy that was killed leaves nothing that blocks --------------------------
start /S
if focused Hauptwin; then
  pkill -9 -f "$(basename "$work").Uhr.Sammlung.clocksaver.scr" 2>/dev/null || true
  sleep 1
  start /S
  if focused Hauptwin; then pass "a killed copy does not block"; xdotool key Escape; else fail "killed copy blocks"; fi
  wait_end "$saver" 10
fi

# --- lock errors ------------------------------------------------------------
mkdir "$lock"
start /S
wait_end "$saver" 10; rc=$code
[ "$rc" = 1 ] && grep -q "clocksaver.in1" "$work/out" && pass "a folder at the lock's name: exit 1, $(head -1 "$work/out")" || fail "lock folder: exit $rc"
rmdir "$lock"
# A second name of a file with content, at the lock's name: every start
# that opens something ends with 1 and one line, one that opens nothing ends
# with 0 without a word, and the file keeps its content and its names.
# (Wine shows a unix symbolic link as the plain file it points to, and makes
# none itself, so links are tried with a hard link here.)
printf 'precious data' >"$work/victim.txt"
ln "$work/victim.txt" "$lock"
start
wait_end "$saver" 10
check "a hard link at the lock's name, no argument: exit 0 ($code), nothing said, untouched" \
  [ "$code" = 0 -a ! -s "$work/out" -a "$(cat "$work/victim.txt")" = "precious data" -a "$(stat -c %h "$lock")" = 2 ]
for args in /S /C; do
  # shellcheck disable=SC2086
  start $args
  wait_end "$saver" 10; rc=$code
  if [ "$rc" = 1 ] && [ "$(wc -l <"$work/out")" -eq 1 ] && grep -q "clocksaver.in1" "$work/out" &&
    [ "$(cat "$work/victim.txt")" = "precious data" ] && [ "$(stat -c %h "$lock")" = 2 ]; then
    pass "a hard link at the lock's name, '$args': exit 1, untouched, $(head -1 "$work/out")"
  else
    fail "hard link at the lock's name, '$args': exit $rc, $(head -c 200 "$work/out"), victim: $(cat "$work/victim.txt")"
    [ "$rc" = timeout ] && { xdotool key Escape; wait_end "$saver" 5; }
  fi
done
rm -f "$lock" "$work/victim.txt"

# --- the settings dialog ------------------------------------------------------
rm -f "$ini"
start /c:1234
if focused Bildschirmschoner-Einstellungen; then
  pass "/c shows the dialog, focused"
  xdotool key Return
  wait_end "$saver" 5; rc=$code
  if [ "$rc" = 0 ] && [ "$(hex <"$ini")" = "$(printf 'QZ0TRX\r\n0\r\n-1\r\n' | hex)" ]; then
    pass "Enter writes the 15 bytes"
  else
    fail "Enter: exit $rc, file: $(od -c "$ini" 2>&1 | head -2)"
  fi
fi
start /C
if focused Bildschirmschoner-Einstellungen; then
  xdotool type --delay 30 "Hallo 0"; xdotool key Tab
  xdotool type --delay 30 "123"; xdotool key Tab
  xdotool key --delay 30 minus 5 5 Return
  wait_end "$saver" 5; rc=$code
  got=$(hex <"$ini")
  [ "$rc" = 0 ] && [ "$got" = "$(printf 'Hallo 0\r\n12\r\n-5\r\n' | hex)" ] && pass "typing respects the limits, Enter saves" || fail "typed: exit $rc, file $got"
fi
before=$(hex <"$ini")
for key in Escape "alt+F4"; do
  start /Config
  if focused Bildschirmschoner-Einstellungen; then
    xdotool type --delay 30 "zzz"; xdotool key "$key"
    wait_end "$saver" 5; rc=$code
    [ "$rc" = 0 ] && [ "$(hex <"$ini")" = "$before" ] && pass "$key writes nothing" || fail "$key: exit $rc"
  fi
done

# A FIFO as settings file: both modes open, and OK does not replace it.
saved=$work/saved.ini
mv "$ini" "$saved"
mkfifo "$ini"
start /S
if focused Hauptwin; then
  xdotool key space
  { wait_end "$saver" 5; [ "$code" = 0 ]; } && pass "a FIFO as settings file: /S opens and ends with 0" || fail "FIFO: /S did not end"
else
  fail "a FIFO as settings file: /S shows no display"
fi
start /C
if focused Bildschirmschoner-Einstellungen; then
  xdotool key Return
  sleep 1
  { wait_end "$saver" 0.1; [ "$code" = timeout ]; } && [ -p "$ini" ] && pass "a FIFO as settings file: OK is refused, the FIFO stays" ||
    fail "FIFO: OK was not refused"
  xdotool key Return; sleep 0.3; xdotool key Escape
  { wait_end "$saver" 5; [ "$code" = 0 ]; } || fail "FIFO: /C did not end"
else
  fail "a FIFO as settings file: /C shows no dialog"
fi
rm -f "$ini"

# A settings file over 1 MiB: not read, said so on stderr and over the dialog,
# and left as it is.
truncate -s 1G "$ini"
start /C
if focused Bildschirmschoner-Einstellungen; then
  sleep 1
  n=$(xdotool search --onlyvisible --name "^Bildschirmschoner-Einstellungen\$" 2>/dev/null | wc -l)
  [ "$n" -ge 2 ] && pass "a 1 GB settings file: a message over the dialog" || fail "1 GB: no message over the dialog ($n windows)"
  xdotool key Return; sleep 0.3; xdotool key Escape
  wait_end "$saver" 5; rc=$code
  [ "$rc" = 0 ] && [ "$(wc -l <"$work/out")" -eq 1 ] && grep -q "larger than 1 MiB" "$work/out" &&
    [ "$(stat -c %s "$ini")" = 1073741824 ] && pass "1 GB: one line on stderr, exit 0, the file untouched" ||
    fail "1 GB: exit $rc, $(head -c 300 "$work/out")"
else
  fail "a 1 GB settings file: /C shows no dialog"
fi
rm -f "$ini"
mv "$saved" "$ini"

# The display uses the saved caption and offsets.
start /S
focused Hauptwin && { xdotool key space; { wait_end "$saver" 5; [ "$code" = 0 ]; } && pass "display with saved settings"; }

finish "Windows end-to-end"
