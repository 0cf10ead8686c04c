# Sourced by the scripts that start processes and wait for them. Times are
# seconds, fractions allowed.
#   running PID              true while the process exists and is no zombie
#   wait_until S COMMAND...  runs COMMAND (in this shell, so it may set variables) until
#                            it succeeds, every twentieth of a second for up to S
#                            seconds; false if it never did
#   wait_gone PID [S]        waits up to S seconds (5) for PID to end; false if it runs on
#   wait_end PID [S]         the same for a child of this shell, which it reaps: its
#                            exit code in $code, or "timeout" (then false)
#   stop PID...              ends each (empty ones skipped): SIGTERM, up to 5 seconds,
#                            then SIGKILL; reaps those that are children

running() {
  local state
  state=$(sed -n 's/^[^)]*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Microseconds since the epoch.
_now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

wait_until() {
  local end
  end=$(($(_now_us) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000000 }')))
  shift
  until "$@"; do
    (($(_now_us) < end)) || return 1
    sleep 0.05
  done
}

_ended() { ! running "$1"; }
wait_gone() { wait_until "${2:-5}" _ended "$1"; }

wait_end() {
  code=timeout
  wait_gone "$1" "${2:-5}" || return 1
  wait "$1" 2>/dev/null
  code=$?
}

stop() {
  local pid
  for pid in "$@"; do [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null; done
  for pid in "$@"; do
    [ -n "$pid" ] || continue
    wait_gone "$pid" 5 || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  return 0
}
