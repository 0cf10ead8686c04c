# Sourced by the Windows tests that need Wine prefixes of their own (they
# change the user's settings, or run as another user): fresh prefixes with
# their own wineservers, removed at the end, and helpers to drive the real
# program on the caller's X display.
#   private_prefix PREFIX    makes the prefix, sets WINEPREFIX; $work is a
#                            folder for the script, removed with the prefixes
#   another_prefix PREFIX    one more, for a second user, in ${prefixes[-1]};
#                            made in the background, prefix_made waits
#   start PROGRAM ARGS...    runs it in the background, its pid in $started
#   opened NAME WHAT         waits for a window so named to have the focus;
#                            a failure when it does not come
# and brings tests/lib along: the verdicts (check.sh), the processes
# (proc.sh: wait_end and the rest), the windows (xvfb.sh: focused and the
# rest) and the screen (screen.sh: screenshot, pixel, near).
# Needs $run (the wine-run.sh wrapper); ends the caller with 77 (skipped)
# where there is no display or no xdotool.
wine_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$wine_tests/../lib/check.sh"
source "$wine_tests/../lib/xvfb.sh"
source "$wine_tests/../lib/screen.sh"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
needs xdotool convert

# private_prefix PREFIX: a fresh prefix, one Windows user's profile, for
# the rest of the script; another_prefix PREFIX: one more, for a second
# user, made in the background until prefix_made.
prefixes=()
work=$(mktemp -d "${TMPDIR:-/tmp}/clocksaver-wine.XXXXXX")
end_prefixes() {
  local p
  for p in "${prefixes[@]}"; do
    WINEPREFIX=$p wineserver -k >/dev/null 2>&1
    rm -rf "$p"
  done
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap end_prefixes EXIT
another_prefix() {
  local prefix
  rm -rf "$1"
  mkdir -p "$1"
  prefix=$(realpath "$1")
  prefixes+=("$prefix")
  WINEPREFIX=$prefix bash "$wine_tests/../../tools/wine-prefix.sh" "$prefix" >/dev/null 2>&1 </dev/null &
  making=$!
}
# prefix_made: waits for the prefix another_prefix makes.
prefix_made() { wait "$making" || { echo "FAIL: no Wine prefix"; exit 1; }; }
private_prefix() {
  another_prefix "$1"
  prefix_made
  WINEPREFIX=${prefixes[-1]}
  export WINEPREFIX
}

start() {
  "$run" "$@" >"$work/out" 2>&1 &
  started=$!
}
# opened NAME WHAT: the window NAME of the program just started has the
# focus; else a failure, and the program is ended.
opened() {
  focused "$1" && return 0
  fail "$2 opened no focused $1"
  kill "$started" 2>/dev/null
  return 1
}
