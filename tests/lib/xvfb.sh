# Sourced by the scripts that drive the real program: an X server of our own
# on a free display, and small helpers around it.
#   start_xvfb WxH           starts Xvfb, sets DISPLAY and XVFB_PID
#   stop_xvfb                ends it
#   running PID              true while the process exists and is no zombie
#   wait_gone PID [S]        waits up to S seconds (5) for PID to end; false if not
#   windows_of PID           its visible windows, one id a line
#   wait_window PID [S]      waits up to S seconds (5) for a window of PID
#   wait_windows PID N [S]   waits up to S seconds (5) while PID runs until it
#                            shows N windows (a message over a dialog)
#   wait_for_window NAME [S] waits up to S seconds (10) for a window so named
#   pixel X Y FILE           the pixel of a screenshot as "r,g,b"
#   check "what" COMMAND...  runs a check, prints ok/FAIL, counts $failures
#   is GOT WANTED            true when equal, else says what it got

# In a sanitizer build, what the system's libraries keep to the end is not
# ours to report.
lsan_supp=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/e2e/lsan.supp
if [ -z "${LSAN_OPTIONS:-}" ] && [ -f "$lsan_supp" ]; then
  export LSAN_OPTIONS=suppressions=$lsan_supp
fi

start_xvfb() {
  local size=${1:-1024x768} out
  out=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$out" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$out" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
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

running() {
  local state
  state=$(sed -n 's/^[^)]*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

wait_gone() {
  local pid=$1 tries=$(( ${2:-5} * 20 ))
  for _ in $(seq "$tries"); do running "$pid" || return 0; sleep 0.05; done
  ! running "$pid"
}

windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }

wait_window() {
  local pid=$1 tries=$(( ${2:-5} * 20 )) w
  for _ in $(seq "$tries"); do
    w=$(windows_of "$pid" | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    running "$pid" || return 1
    sleep 0.05
  done
  return 1
}

wait_windows() {
  local pid=$1 count=$2 tries=$(( ${3:-5} * 20 ))
  for _ in $(seq "$tries"); do
    [ "$(windows_of "$pid" | wc -l)" -ge "$count" ] && return 0
    running "$pid" || return 1
    sleep 0.05
  done
  return 1
}

wait_for_window() {
  local name=$1 seconds=${2:-10} id
  for _ in $(seq $((seconds * 50))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.02
  done
  return 1
}

pixel() {
  convert "$3" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]\n" info:
}

failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

is() { [ "$1" = "$2" ] || { echo "     got '$1', wanted '$2'"; return 1; }; }
