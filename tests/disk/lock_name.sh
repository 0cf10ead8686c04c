#!/usr/bin/env bash
# Something else at the lock file's name: a symbolic link (to a file with
# content, to nowhere), a FIFO, a second name of another file, a file of
# another user. Every start of a mode (/S, /C) ends with exit 1 and one line
# on stderr, one that names no mode ends silently with 0, and each leaves it
# all as it was: no link followed, nothing emptied,
# nothing removed. A plain file of one's own left behind does not block.
#   lock_name.sh path/to/clocksaver      (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
bin=$(realpath "$1")
needs Xvfb xdotool

work=$(mktemp -d)
pid=
trap 'stop "$pid"; stop_xvfb; rm -rf "$work"' EXIT
cp "$bin" "$work/clocksaver"
lock=$work/clocksaver.in1
victim=$work/victim.txt

# What stands at the lock's name and at the victim's, content included.
state() {
  local f
  for f in "$lock" "$victim"; do
    if [ -L "$f" ]; then echo "$f: link to $(readlink "$f")"
    elif [ -e "$f" ]; then stat -c "$f: %F %s %U %h" "$f"; [ -f "$f" ] && sha256sum <"$f"
    else echo "$f: missing"; fi
  done
}

make_case() {  # make_case <case>: puts it in place
  printf 'precious data\n' >"$victim"
  case $1 in
    link) ln -s "$victim" "$lock" ;;
    relative-link) ln -s victim.txt "$lock" ;;
    dangling-link) rm -f "$victim"; ln -s "$victim" "$lock" ;;
    fifo) mkfifo "$lock" ;;
    hard-link) ln "$victim" "$lock" ;;
    other-user) cp "$victim" "$lock"; chown 65534:65534 "$lock" ;;
  esac
}

start_xvfb 800x600 || { echo "SKIP: Xvfb cannot start here"; exit 77; }

cases="link relative-link dangling-link fifo hard-link"
if [ "$(id -u)" -eq 0 ]; then cases="$cases other-user"; else echo "other-user: skipped (needs root for chown)"; fi
for c in $cases; do
  for mode in /S /C none; do
    name="$c, $mode"
    make_case "$c"
    before=$(state)
    args=("$mode")
    [ "$mode" = none ] && args=()
    # A start that takes the link would show its window and wait.
    timeout -s KILL 10 "$work/clocksaver" "${args[@]}" >"$work/stdout" 2>"$work/stderr"
    code=$?
    if [ "$mode" = none ]; then
      # A start that names no mode does not look at the lock at all.
      check "$name: ends with 0, silent" eval '[ "$code" = 0 ] && [ ! -s "$work/stderr" ]'
    else
      check "$name: ends with 1" is "$code" 1
      check "$name: one line on stderr" is "$(wc -l <"$work/stderr")" 1
      check "$name: the line names the lock" grep -q "^clocksaver: cannot create lock file $lock: " "$work/stderr"
    fi
    check "$name: everything as it was" is "$(state)" "$before"
    rm -f "$lock" "$victim"
  done
  echo "     $c: $(cat "$work/stderr")"
done

# A plain file of one's own, left with content by a copy that died: taken,
# emptied while held, removed at the end.
printf 'left behind\n' >"$lock"
"$work/clocksaver" /S &
pid=$!
win=$(wait_window "$pid" 10)
check "left-over file: /S runs" test -n "$win"
check "left-over file: held empty" eval '[ -f "$lock" ] && [ ! -s "$lock" ]'
kill -TERM "$pid"
ends_with "$pid" 143 "left-over file: ends by SIGTERM"
check "left-over file: removed at the end" test ! -e "$lock"

finish "lock name"
