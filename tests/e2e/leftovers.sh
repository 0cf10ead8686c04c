#!/usr/bin/env bash
# Nothing outlives the program: /S and /C, ended by a key or by SIGTERM on a
# display without a session bus, leave no process behind (no dbus-launch, no
# dbus-daemon, nothing else they started) and no runtime folder of Qt's.   leftovers.sh path/to/clocksaver
set -u
binary=$(realpath "$1")
here=$(dirname "$0")
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"

command -v dbus-launch >/dev/null || { echo "FAIL dbus-launch is missing: without it nothing could be left"; exit 1; }

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 800x600

# Every process a run starts inherits this mark in its environment.
mark=clocksaver-leftovers-$$
marked() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ" | grep -qx "CLOCKSAVER_RUN=$mark"; } 2>/dev/null &&
      echo "${p#/proc/} $(cat "$p/comm" 2>/dev/null)"
  done
  true
}

mkdir -p "$work/app" "$work/tmp"
mkdir -m 700 "$work/runtime"
cp "$binary" "$work/app/clocksaver"

# mode, how it ends, XDG_RUNTIME_DIR (empty: unset)
for run in "/S key" "/S signal" "/C key" "/C signal" "/S key $work/runtime" "/C key $work/runtime"; do
  read -r mode how runtime <<<"$run"
  name="$mode ended by $how${runtime:+ (with a runtime folder)}"
  if [ -n "$runtime" ]; then where=("XDG_RUNTIME_DIR=$runtime"); else where=(-u XDG_RUNTIME_DIR); fi
  env -u DBUS_SESSION_BUS_ADDRESS "${where[@]}" TMPDIR="$work/tmp" CLOCKSAVER_RUN="$mark" \
    "$work/app/clocksaver" "$mode" &
  pid=$!
  window=$(wait_window "$pid" 10)
  check "$name: a window opens" test -n "$window"
  sleep 0.5  # past the start, when the toolkit looks for a bus
  case $how in
    key) xdotool key Escape; want=0 ;;
    signal) kill -TERM "$pid"; want=143 ;;  # by the signal itself
  esac
  ends_with "$pid" "$want" "$name: ends with $want"
  sleep 0.5
  left=$(marked)
  check "$name: no process left" test -z "$left"
  # Without a runtime folder Qt makes one in the temporary folder.
  check "$name: no folder left in the temporary folder" test -z "$(ls -A "$work/tmp")"
  [ -z "$left" ] || { echo "     left: $left"; for p in $(echo "$left" | cut -d' ' -f1); do kill "$p" 2>/dev/null; done; }
done

finish "leftovers end-to-end"
