# Sourced by every test script: the verdicts, counted, and the exit status.
#   fail WHAT...             prints "FAIL: WHAT" and counts it in $failures
#   pass WHAT...             prints "ok: WHAT"
#   check WHAT COMMAND...    runs the command: pass WHAT when it succeeds, else fail WHAT
#   is GOT WANTED            true when equal, else says what it got
#   ends_with PID CODE WHAT [S]  the child PID ends within S seconds (5) with
#                            exit code CODE: pass WHAT; else fail WHAT saying how,
#                            and a copy still running is killed
#   needs TOOL...            ends the script with 77 (skipped) when a tool is missing
#   finish NAME [SUMMARY]    ends the script: after any failure with 1 and
#                            "NAME: N failed", else with 0 and "NAME: SUMMARY"
. "$(dirname "${BASH_SOURCE[0]}")/proc.sh"
failures=${failures:-0}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

check() {
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

is() { [ "$1" = "$2" ] || { echo "     got '$1', wanted '$2'"; return 1; }; }

ends_with() {
  local pid=$1 want=$2 what=$3 seconds=${4:-5}
  if ! wait_end "$pid" "$seconds"; then
    fail "$what: still running after $seconds s"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  [ "$code" = "$want" ] || { fail "$what: ended with $code"; return 1; }
  pass "$what"
}

needs() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$1: $failures failed"
    exit 1
  fi
  echo "$1: ${2:-all passed}"
  exit 0
}
