# Sourced by the Windows tests that need a Wine prefix of their own (they
# change the user's settings, or run as another user): a fresh prefix with
# its own wineserver, removed at the end, and helpers to drive the real
# program on the caller's X display.
#   private_prefix PREFIX    makes the prefix, sets WINEPREFIX and $work
#   start PROGRAM ARGS...    runs it in the background, its pid in $started
#   wait_end PID SECONDS     its exit code in $rc, or "timeout"
#   focused NAME             waits for a window so named to have the focus
#   opened NAME WHAT         the same, a failure when it does not come
#   near FILE GEOMETRY COLOUR  pixels near that colour in part of a screenshot
#   fail/pass/check          the verdicts, counted in $failures
# Needs $run (the wine-run.sh wrapper); ends the caller with 77 (skipped)
# where there is no display or no xdotool.
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
for tool in xdotool convert; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
wine_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$wine_tests/../lib/xvfb.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

private_prefix() {
  rm -rf "$1"
  mkdir -p "$1"
  WINEPREFIX=$(realpath "$1")
  export WINEPREFIX
  work=$(mktemp -d "${TMPDIR:-/tmp}/clocksaver-wine.XXXXXX")
  trap 'wineserver -k >/dev/null 2>&1; chmod -R u+w "$work"; rm -rf "$work" "$WINEPREFIX"' EXIT
  bash "$wine_tests/../../tools/wine-prefix.sh" "$WINEPREFIX" >/dev/null 2>&1 </dev/null ||
    { echo "FAIL: no Wine prefix"; exit 1; }
}

start() {
  "$run" "$@" >"$work/out" 2>&1 &
  started=$!
}
wait_end() {
  if timeout "$2" tail --pid="$1" -f /dev/null 2>/dev/null; then
    wait "$1"
    rc=$?
  else
    rc=timeout
  fi
}
focused() {
  local i
  wait_for_window "^$1\$" 15 >/dev/null || return 1
  for ((i = 0; i < 50; i++)); do
    [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# opened NAME WHAT: the window NAME of the program just started has the
# focus; else a failure, and the program is ended.
opened() {
  focused "$1" && return 0
  fail "$2 opened no focused $1"
  kill "$started" 2>/dev/null
  return 1
}
near() {
  convert "$1" -crop "$2" +repage -fuzz 12% -fill black +opaque "$3" -fill white -opaque "$3" \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}
