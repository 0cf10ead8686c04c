# Sourced by the scripts that drive the real program: an X server of our own
# on a free display, and the program's windows on it. Times are seconds.
# Brings tests/lib/proc.sh (running, wait_gone, ...) along.
#   start_xvfb WxH[xDEPTH]   starts Xvfb (24 bits deep), sets DISPLAY and XVFB_PID
#   stop_xvfb                ends it
#   windows_of PID           its visible windows, one id a line
#   wait_window PID [S]      waits up to S seconds (5) for a window of PID; prints its id
#   wait_windows PID N [S]   waits up to S seconds (5) while PID runs until it
#                            shows N windows (a message over a dialog)
#   wait_for_window NAME [S] waits up to S seconds (10) for a window so named; prints its id
#   focused NAME             waits up to 15 seconds for a window named exactly NAME,
#                            then up to 5 more for it to have the focus
lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$lib_dir/proc.sh"

# In a sanitizer build, what the system's libraries keep to the end is not
# ours to report.
lsan_supp=$lib_dir/../e2e/lsan.supp
if [ -z "${LSAN_OPTIONS:-}" ] && [ -f "$lsan_supp" ]; then
  export LSAN_OPTIONS=suppressions=$lsan_supp
fi

# Xvfb wrote its display number into FILE, or has ended.
_xvfb_answered() { [ -s "$1" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; }
start_xvfb() {
  local size=${1:-1024x768} out
  out=$(mktemp)
  # XVFB_ARGS: more options, such as -extension NAME to leave one out.
  # shellcheck disable=SC2086
  case $size in *x*x*) ;; *) size=${size}x24 ;; esac
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset ${XVFB_ARGS:-} 3>"$out" 2>/dev/null &
  XVFB_PID=$!
  wait_until 5 _xvfb_answered "$out"
  if [ ! -s "$out" ]; then
    rm -f "$out"
    echo "Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=:$(tr -d '\n' <"$out")
  export DISPLAY
  rm -f "$out"
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] || return 0
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }

# A window of PID in $_window; true also once PID has ended, to stop waiting.
_window_or_end() {
  _window=$(windows_of "$1" | head -1)
  [ -n "$_window" ] || ! running "$1"
}
wait_window() {
  _window=
  wait_until "${2:-5}" _window_or_end "$1" && [ -n "$_window" ] && echo "$_window"
}

# PID shows COUNT windows, or has ended.
_windows_or_end() { [ "$(windows_of "$1" | wc -l)" -ge "$2" ] || ! running "$1"; }
wait_windows() {
  wait_until "${3:-5}" _windows_or_end "$1" "$2" && running "$1"
}

_window_named() {
  _window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [ -n "$_window" ]
}
wait_for_window() { wait_until "${2:-10}" _window_named "$1" && echo "$_window"; }

_has_focus() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ]; }
focused() {
  wait_for_window "^$1\$" 15 >/dev/null || return 1
  wait_until 5 _has_focus "$1"
}
