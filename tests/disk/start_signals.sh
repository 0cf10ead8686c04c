#!/usr/bin/env bash
# A stop signal while the program is still starting ends it the normal way:
# no lock file left, ended by the signal itself. The start is held where it
# is slowest and where the lock is already taken but no toolkit runs yet: at
# an X server that takes the connection and never answers.
#   start_signals.sh path/to/clocksaver      (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
bin=$(realpath "$1")
needs python3

work=$(mktemp -d)
server=
pid=
trap 'stop "$pid" "$server"; rm -rf "$work"' EXIT
cp "$bin" "$work/clocksaver"
lock=$work/clocksaver.in1

# The silent server: the first free display number from 50 on, over TCP.
python3 - >"$work/display" <<'PY' &
import socket
for n in range(50, 100):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", 6000 + n))
    except OSError:
        s.close()
        continue
    s.listen(16)
    print(n, flush=True)
    held = []
    while True:
        held.append(s.accept()[0])
PY
server=$!
wait_until 5 test -s "$work/display"
[ -s "$work/display" ] || { echo "SKIP: no free port for a silent X server"; exit 77; }
display=127.0.0.1:$(cat "$work/display")

for mode in /S /C; do
  for signal in TERM INT HUP; do
    name="$mode, SIG$signal while starting"
    DISPLAY=$display "$work/clocksaver" "$mode" 2>"$work/stderr" &
    pid=$!
    wait_until 5 test -e "$lock"
    sleep 0.3  # well inside the connection to the display
    check "$name: still starting, the lock taken" eval 'running "$pid" && [ -e "$lock" ]'
    kill -s "$signal" "$pid"
    ends_with "$pid" $((128 + $(kill -l "$signal"))) "$name: ends by the signal"
    check "$name: no lock file left" test ! -e "$lock"
    check "$name: nothing on stderr" test ! -s "$work/stderr"
    rm -f "$lock"
  done
done

finish "signals while starting"
