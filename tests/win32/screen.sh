#!/usr/bin/env bash
# The real clocksaver.scr under Wine on an X server of its own: what the
# screen shows equals clocksaver-snapshot.exe's whole frame for the same
# clock second, size and settings, pixel for pixel, right after the start
# and again after a long run; and outside the dials and the caption's band
# it equals the Linux snapshot too, byte for byte.
#   screen.sh SCR SNAPSHOT_EXE WINE_RUN PREFIX WxH SECONDS [LINUX_SNAPSHOT]
# PREFIX is a Wine prefix for this test alone: one wineserver serves one X
# display, and the screen size a program sees is that display's.
# Ends with 77 (skipped) without Xvfb or ImageMagick.
set -uo pipefail
scr=$(realpath "$1") snapshot=$(realpath "$2") run=$(realpath "$3") prefix=$4 size=$5
long=$6 linux=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/check.sh"
source "$here/../lib/xvfb.sh"
source "$here/../lib/screen.sh"
needs Xvfb import compare convert xdotool

work=$(mktemp -d "${TMPDIR:-/tmp}/clocksaver-win-screen.XXXXXX")
export WINEPREFIX=$prefix
saver=
cleanup() {
  stop "$saver"
  wineserver -k >/dev/null 2>&1
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$size" || exit 1
# A server of an earlier run would still speak to its old display.
wineserver -k >/dev/null 2>&1
bash "$here/../../tools/wine-prefix.sh" "$prefix" >/dev/null 2>&1 </dev/null || { echo "no Wine prefix"; exit 1; }


# Settings other than the defaults, so that both sides are seen to take them.
mkdir -p "$work/saver"
cp "$scr" "$work/saver/clocksaver.scr"
ini=$work/saver/clocksaver.in1.ini
printf 'DL0ABC 2026\r\n2\r\n-3\r\n' >"$ini"
winini=$("$run" winepath -w "$ini" 2>/dev/null)

# Windows' own frame for a clock second (seconds since the epoch, local time).
frame() {
  local out=$work/win-$1.bmp
  [ -f "$out" ] || "$run" "$snapshot" --time "$(date -d "@$1" +%H:%M:%S)" --screen "$size" \
    --settings "$winini" "$out" >/dev/null 2>&1 </dev/null
  echo "$out"
}
differing() { compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | awk '{ printf "%d", $1 }'; }

# The screen at the middle of a clock second, when the refresh of that
# second has reached it; the second in $shown_at, or 0 when the screen
# matched no frame of the seconds around it.
shoot() {
  local label=$1 t0 t1 s best=
  sleep "$(date +%N | awk '{ printf "%.3f", (1.5e9 - $1) / 1e9 }')"
  t0=$(date +%s)
  screenshot "$work/$label.png"
  t1=$(date +%s)
  shown_at=0
  for ((s = t0 - 1; s <= t1; s++)); do
    local n
    n=$(differing "$work/$label.png" "$(frame "$s")")
    [ -z "$best" ] || [ "$n" -lt "$best" ] && best=$n
    [ "$n" = 0 ] && { shown_at=$s; break; }
  done
  if [ "$shown_at" != 0 ]; then
    pass "$size $label: the screen equals the whole frame of $(date -d "@$shown_at" +%H:%M:%S)"
  else
    fail "$size $label: $best pixels differ from the nearest whole frame"
    [ -n "${E2E_SHOTS:-}" ] && cp "$work/$label.png" "$E2E_SHOTS/win-screen-$size-$label.png"
  fi
}

# Outside the dials and the caption's band the Windows screen is the Linux
# snapshot: the same picture through the same scaler.
cross_check() {
  local label=$1 mask=() name l t r b
  [ -n "$linux" ] && [ -x "$linux" ] || { echo "note: no Linux snapshot, cross check skipped"; return; }
  [ "$shown_at" != 0 ] || return
  "$linux" --time "$(date -d "@$shown_at" +%H:%M:%S)" --screen "$size" --settings "$ini" \
    "$work/linux.png" >/dev/null 2>&1 || { fail "Linux snapshot"; return; }
  while read -r name l t r b; do
    [ "$name" = caption ] && { l=0; r=${size%x*}; }
    mask+=(-draw "rectangle $l,$t,$((r - 1)),$((b - 1))")
  done < <("$run" "$snapshot" --screen "$size" --settings "$winini" --areas 2>/dev/null </dev/null | tr -d '\r')
  [ "${#mask[@]}" = 6 ] || { fail "no dial and caption areas"; return; }
  convert "$work/$label.png" -fill black "${mask[@]}" "$work/a.png"
  convert "$work/linux.png" -fill black "${mask[@]}" "$work/b.png"
  local n
  n=$(differing "$work/a.png" "$work/b.png")
  [ "$n" = 0 ] && pass "$size $label: outside dials and caption the screen is the Linux snapshot" ||
    fail "$size $label: $n pixels differ from the Linux snapshot outside dials and caption"
}

started=$(date +%s)
( cd "$work/saver" && exec "$run" "$work/saver/clocksaver.scr" /S >/dev/null 2>&1 </dev/null ) &
saver=$!
wait_for_window '^Hauptwin$' 30 >/dev/null || { fail "no display window"; finish "Windows screen $size"; }
sleep 1
shoot start
cross_check start
if [ "$long" -gt 0 ]; then
  while [ $(($(date +%s) - started)) -lt "$long" ]; do sleep 1; done
  running "$saver" || fail "the display ended by itself"
  shoot "after-${long}s"
  cross_check "after-${long}s"
fi
xdotool key space
wait_gone "$saver" 5
finish "Windows screen $size" "the screen equals the whole frame"
