#!/usr/bin/env bash
# Inside both dials the Windows build's rendering of a time equals the
# Linux build's, at 1,440 times of a day: every minute once, the seconds
# stepping on by one a minute, so that every hand position comes. Both
# snapshot tools print a digest of the dials' screen pixels at each time
# (--day-of-dials); where a digest differs, the two frames of that time
# are compared and the differing pixels counted.
#   dials.sh SNAPSHOT_EXE WINE_RUN LINUX_SNAPSHOT
# Ends with 77 (skipped) without the Linux build's snapshot tool.
set -uo pipefail
snapshot=$(realpath "$1") run=$(realpath "$2") linux=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/check.sh"
[ -n "$linux" ] && [ -x "$linux" ] || { echo "SKIP: no Linux snapshot tool at '$linux'"; exit 77; }
needs compare convert

work=$(mktemp -d "${TMPDIR:-/tmp}/clocksaver-dials.XXXXXX")
trap 'rm -rf "$work"' EXIT
ini=$work/clocksaver.in1.ini
printf 'X\r\n0\r\n0\r\n' >"$ini"
winini=$("$run" winepath -w "$ini" 2>/dev/null </dev/null)

"$linux" --settings "$ini" --day-of-dials >"$work/linux.txt" 2>/dev/null || fail "the Linux snapshot tool"
"$run" "$snapshot" --settings "$winini" --day-of-dials 2>/dev/null </dev/null | tr -d '\r' >"$work/win.txt" ||
  fail "the Windows snapshot tool"
check "1,440 times on Linux" is "$(wc -l <"$work/linux.txt")" 1440
check "1,440 times on Windows" is "$(wc -l <"$work/win.txt")" 1440

# The pixels of the dials that differ at a time.
differing() {
  local t=$1 name l t0 r b n total=0
  "$linux" --settings "$ini" --time "$t" "$work/l.png" >/dev/null 2>&1
  "$run" "$snapshot" --settings "$winini" --time "$t" "$work/w.bmp" >/dev/null 2>&1 </dev/null
  while read -r name l t0 r b; do
    [ "$name" = caption ] && continue
    convert "$work/l.png" -crop "$((r - l))x$((b - t0))+$l+$t0" +repage "$work/a.png"
    convert "$work/w.bmp" -crop "$((r - l))x$((b - t0))+$l+$t0" +repage "$work/b.png"
    n=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | awk '{ printf "%d", $1 }')
    total=$((total + n))
  done < <("$run" "$snapshot" --settings "$winini" --areas 2>/dev/null </dev/null | tr -d '\r')
  echo "$total"
}

times=$(paste -d' ' "$work/linux.txt" "$work/win.txt" | awk '$1 != $3 || $2 != $4 { print $1 }')
if [ -z "$times" ]; then
  pass "inside both dials Linux and Windows agree at all 1,440 times"
else
  fail "inside the dials Linux and Windows differ at $(echo "$times" | wc -l) of 1,440 times"
  for t in $(echo "$times" | head -5); do echo "     $t: $(differing "$t") pixels differ"; done
fi
finish "Linux and Windows dials"
