#!/usr/bin/env bash
# Lock storm: copies started at the same instant, round after round, in each
# mode. Exactly one may run; the others end at once with exit code 0; the
# lock file is gone once the one that ran has ended. A copy killed with
# SIGKILL does not block the next start.
#   lock_storm.sh path/to/clocksaver      (exit 77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
bin=$(realpath "$1")
copies=${STORM_COPIES:-20}
rounds=${STORM_ROUNDS:-20}
needs Xvfb xdotool

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
# A copy of its own, so the lock and settings files are ours alone.
exe=$work/clocksaver
cp "$bin" "$exe"
lock=$work/clocksaver.in1

# Ends a running copy: by a key (Escape; any key ends the display) or by
# SIGTERM, as idle daemons do.
end_copy() {
  local pid=$1 how=$2 win=$3
  local want=0
  if [ "$how" = key ]; then
    xdotool windowfocus --sync "$win" key Escape 2>/dev/null
  else
    kill -TERM "$pid"
    want=143  # by the signal itself
  fi
  ends_with "$pid" "$want" "copy $pid ends by $how with $want" 3
}

storm() {  # storm <mode> <round>
  local mode=$1 round=$2 fifo=$work/go pids=() pid
  rm -f "$fifo"
  mkfifo "$fifo"
  exec 4<>"$fifo"
  for _ in $(seq "$copies"); do
    ( read -r _ <"$fifo"; exec "$exe" "$mode" ) &
    pids+=($!)
  done
  sleep 0.3  # all forked and waiting at the pipe
  # One newline each, in one write: they all wake together.
  head -c "$copies" /dev/zero | tr '\0' '\n' >&4
  exec 4>&-
  sleep 1

  local alive=() ended=0
  for pid in "${pids[@]}"; do
    if running "$pid"; then alive+=("$pid"); fi
  done
  if [ "${#alive[@]}" -ne 1 ]; then
    fail "$mode round $round: ${#alive[@]} copies still running after 1 s, want 1"
  fi
  for pid in "${pids[@]}"; do
    running "$pid" && continue
    wait "$pid"
    local rc=$?
    ended=$((ended + 1))
    [ "$rc" -eq 0 ] || fail "$mode round $round: a copy that did not run gave exit code $rc"
  done

  local how=key
  [ $((round % 2)) -eq 0 ] && how=term
  for pid in "${alive[@]}"; do
    local win
    win=$(wait_window "$pid") || fail "$mode round $round: the running copy shows no window"
    local all
    all=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l)
    [ "$all" -eq 1 ] || fail "$mode round $round: $all windows named $title, want 1"
    [ -f "$lock" ] && [ ! -s "$lock" ] || fail "$mode round $round: no empty lock file while running"
    end_copy "$pid" "$how" "$win"
  done
  [ ! -e "$lock" ] || fail "$mode round $round: lock file left after the end"
  rm -f "$fifo"
  echo "$mode round $round: ${#alive[@]} ran, $ended ended at once, ended by $how"
}

killed_copy() {  # killed_copy <mode>
  local mode=$1 pid
  "$exe" "$mode" &
  pid=$!
  wait_window "$pid" >/dev/null || fail "$mode: first copy shows no window"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  [ -e "$lock" ] && echo "$mode: SIGKILL left the lock file behind, as expected"
  "$exe" "$mode" &
  pid=$!
  local win
  if win=$(wait_window "$pid"); then
    echo "$mode: the next start after SIGKILL runs"
    end_copy "$pid" key "$win"
  else
    fail "$mode: the start after a SIGKILL does not run"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  [ ! -e "$lock" ] || fail "$mode: lock file left after the end"
}

for mode in /S /C; do
  title=Hauptwin
  [ "$mode" = /C ] && title=Bildschirmschoner-Einstellungen
  start_xvfb 1024x768 || { echo "SKIP: Xvfb cannot start here"; exit 77; }
  for round in $(seq "$rounds"); do storm "$mode" "$round"; done
  killed_copy "$mode"
  stop_xvfb
done

# Nothing pressed OK: no settings file and no temporary file may appear.
left=$(ls -A "$work" | grep -v -x -e clocksaver -e go)
[ -z "$left" ] || fail "files left beside the executable: $left"

finish "lock storm" "$copies copies x $rounds rounds x 2 modes: exactly one ran each time, the rest ended with 0 within 1 s, no lock file left"
