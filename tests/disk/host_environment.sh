#!/usr/bin/env bash
# A host that starts the saver with a few variables of its own, as
# mate-screensaver does (neither XDG_RUNTIME_DIR nor XDG_CONFIG_HOME), while
# the session has both: the saver finds the settings the session's dialog
# uses (from the host's own XDG_CONFIG_HOME) and the same lock, and no start
# leaves a folder behind. Only the host's value, only if the host is the
# same user's, only an absolute name.
#   host_environment.sh path/to/clocksaver      (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
needs Xvfb xdotool
work=$(mktemp -d)
pid=
trap 'stop "$pid"; stop_xvfb; rm -rf "$work"' EXIT
chmod 755 "$work"
# An installed copy, so that its files are the user's, not beside it.
mkdir -p "$work/prefix/bin" "$work/prefix/share/clocksaver"
cp "$1" "$work/prefix/bin/clocksaver"
: >"$work/prefix/share/clocksaver/installed"
exe=$work/prefix/bin/clocksaver
home=$work/home cfg=$work/cfg run=$work/run
mkdir -p "$home" "$run"
chmod 700 "$run"
runtime=/run/user/$(id -u)
if [ -d "$runtime" ] && [ "$(stat -c '%u %a' "$runtime")" = "$(id -u) 700" ]; then
  lockdir=$runtime/clocksaver
else
  lockdir=$home/.config/clocksaver
fi
start_xvfb 1024x768 || { echo "SKIP: Xvfb cannot start here"; exit 77; }

# The session's environment, and a host in it that passes its children only
# HOME, PATH and DISPLAY. The host's process stays the saver's parent, ends
# with its exit code and writes its process id to $work/saver.pid.
session=(env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" XDG_CONFIG_HOME="$cfg"
         XDG_RUNTIME_DIR="$run")
hosted() {  # hosted <host's extra variables...> -- <saver's arguments...>
  local extra=()
  while [ "$1" != -- ]; do extra+=("$1"); shift; done
  shift
  exec "${session[@]}" "${extra[@]}" bash -c \
    'f=$1; shift; env -i PATH="$PATH" HOME="$HOME" DISPLAY="$DISPLAY" "$0" "$@" & echo $! >"$f"; wait $!' \
    "$exe" "$work/saver.pid" "$@"
}
saver() { wait_until 5 test -s "$work/saver.pid" && cat "$work/saver.pid"; }
named() { sed -n "s/^  $1 *\([^ ]*\).*/\1/p"; }

check "the session's dialog uses XDG_CONFIG_HOME" \
  is "$("${session[@]}" "$exe" --help | named settings)" "$cfg/clocksaver/clocksaver.in1.ini"
check "the host's start finds the same settings" \
  is "$(hosted -- --help | named settings)" "$cfg/clocksaver/clocksaver.in1.ini"
check "and the same lock" is "$(hosted -- --help | named lock)" "$lockdir/clocksaver.in1"
check "a relative XDG_CONFIG_HOME of the host counts for nothing" \
  is "$(hosted XDG_CONFIG_HOME=cfg -- --help | named settings)" "$home/.config/clocksaver/clocksaver.in1.ini"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  # Root's host, nobody's saver: another user's environment is not read.
  chown 65534:65534 "$home"
  check "another user's host is not read" \
    is "$("${session[@]}" bash -c 'setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME="$HOME" "$0" --help; :' "$exe" | named settings)" \
    "$home/.config/clocksaver/clocksaver.in1.ini"
  chown 0:0 "$home"
fi

# The session's dialog holds the lock: the host's blank finds it taken and
# ends at once; before, they locked in two places and both ran.
"${session[@]}" "$exe" /C &
pid=$!
if wait_window "$pid" 10 >/dev/null; then
  check "the session's dialog locks in $lockdir" test -f "$lockdir/clocksaver.in1"
  rm -f "$work/saver.pid"
  hosted -- /S &
  blank=$!
  ends_with "$blank" 0 "the host's blank ends at once while the dialog is open" 5
  stop "$pid"
  wait "$pid" 2>/dev/null
  pid=
else
  fail "the session's dialog did not open"
fi

# A blank of the host's from start to end: the lock where the dialog's is,
# and no folder left behind.
rm -f "$work/saver.pid"
hosted -- /S &
pid=$!
if win=$(wait_window "$(saver)" 10); then
  check "the host's blank locks in $lockdir" test -f "$lockdir/clocksaver.in1"
  xdotool windowfocus --sync "$win" key Escape
  ends_with "$pid" 0 "Escape ends the host's blank" 10
else
  fail "the host's blank shows nothing"
fi
pid=
check "no folder left in the home or the session's runtime folder" \
  is "$(find "$home" "$run" "$cfg" -mindepth 1 2>/dev/null)" ""

finish "host_environment" "the host's starts meet the session's files"
