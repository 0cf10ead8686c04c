# Sourced by the scripts here: an X server of our own on a free display.

# In a sanitizer build, Qt's session bus connection (never freed by libdbus)
# is not ours to report.
lsan_supp=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/e2e/lsan.supp
if [ -z "${LSAN_OPTIONS:-}" ] && [ -f "$lsan_supp" ]; then
  export LSAN_OPTIONS=suppressions=$lsan_supp
fi
#   start_xvfb WxH   sets DISPLAY and XVFB_PID;   stop_xvfb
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

# True while the process exists and is not a zombie.
running() {
  local state
  state=$(sed -n 's/^[^)]*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Visible top-level windows of a process, one id a line.
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }

# Waits up to $2 seconds (default 5) for process $1 to show a window; prints its id.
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
