#!/usr/bin/env bash
# Bad settings files: a directory, a link to nowhere, a FIFO, unreadable,
# 100 MB of lines, binary bytes. The display (snapshot and real window) and
# the dialog still open and end by a key or by SIGTERM; nothing is written
# unless OK is pressed. "huge": files far over 1 MiB, with the peak memory.
#   bad_files.sh path/to/clocksaver path/to/clocksaver-snapshot [huge]   (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
bin=$(realpath "$1")
snap=$(realpath "$2")
needs Xvfb xdotool

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
chmod 755 "$work"
exe=$work/clocksaver
cp "$bin" "$exe"
ini=$work/clocksaver.in1.ini
lock=$work/clocksaver.in1

# What the settings path is, byte for byte and by its metadata.
fingerprint() {
  if [ -L "$ini" ]; then echo "link $(readlink "$ini")"; return; fi
  [ -e "$ini" ] || { echo missing; return; }
  stat -c '%F %s %Y.%y %i %a' "$ini"
  [ -f "$ini" ] && [ -r "$ini" ] && sha256sum <"$ini"
}

peak_kb() { sed -n "s/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$1/status" 2>/dev/null; }

# Starts a copy and waits for its window; then, if asked, for a second one
# (a message over the dialog), which a key takes away. Ends the copy by
# Escape or SIGTERM; it must end with 0 and take its lock file with it.
# PEAK_KB is the copy's peak memory just before the end.
run_and_end() {  # run_and_end <case> <mode> <escape|term> [message] [-- as-user-prefix...]
  local name=$1 mode=$2 how=$3 message= pid win
  shift 3
  [ "${1:-}" = message ] && { message=1; shift; }
  [ "${1:-}" = -- ] && shift
  "$@" "$exe" "$mode" 2>"$work/stderr" &
  pid=$!
  if ! win=$(wait_window "$pid" 10); then
    fail "$name: $mode shows no window ($(head -c 300 "$work/stderr"))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  if [ -n "$message" ]; then
    if wait_windows "$pid" 2; then
      xdotool key --clearmodifiers Return 2>/dev/null
      sleep 0.3
      [ "$(windows_of "$pid" | wc -l)" -eq 1 ] || fail "$name: the message did not go on Return"
    else
      fail "$name: $mode shows no message over its window"
    fi
  fi
  PEAK_KB=$(peak_kb "$pid")
  if [ "$how" = term ]; then
    kill -TERM "$pid"
  else
    xdotool windowfocus --sync "$win" key Escape 2>/dev/null
  fi
  wait_end "$pid" 5 || { fail "$name: $mode did not end on $how"; kill -KILL "$pid"; wait_end "$pid"; }
  want=0
  [ "$how" = term ] && want=143  # by the signal itself
  [ "$code" = "$want" ] || fail "$name: $mode ended by $how with $code"
  [ ! -e "$lock" ] || fail "$name: $mode left the lock file after $how"
  return 0
}

run_and_escape() {  # run_and_escape <case> <mode> [as-user-prefix...]
  local name=$1 mode=$2
  shift 2
  run_and_end "$name" "$mode" escape -- "$@"
}

# Opens the dialog, presses Enter (OK). Prints "saved" when the dialog
# closed, "refused" when a message box came up (which it then dismisses).
# The dialog of $pid has closed (result=saved) or shows a message (refused).
closed_or_refused() {
  running "$pid" || { result=saved; return 0; }
  [ "$(windows_of "$pid" | wc -l)" -ge 2 ] && result=refused
}
press_ok() {  # press_ok <case>
  local name=$1 pid win result=
  "$exe" /C 2>/dev/null &
  pid=$!
  win=$(wait_window "$pid" 10) || { fail "$name: /C shows no window"; kill -KILL "$pid"; wait "$pid"; return; }
  xdotool windowfocus --sync "$win" key Return 2>/dev/null
  wait_until 5 closed_or_refused
  if [ "$result" = refused ]; then
    xdotool key Escape 2>/dev/null   # the message box
    sleep 0.3
    running "$pid" || fail "$name: the dialog closed with the message box"
    win=$(windows_of "$pid" | head -1)
    xdotool windowfocus --sync "$win" key Escape 2>/dev/null
    wait_gone "$pid" 5
  fi
  running "$pid" && { fail "$name: /C did not end"; kill -KILL "$pid"; }
  wait "$pid"
  echo "${result:-none}"
}

reference_png() {  # what the display shows for a given settings file (or none)
  local out=$1 file=${2:-}
  if [ -n "$file" ]; then "$snap" --settings "$file" "$out"; else "$snap" "$out"; fi
}

check_case() {  # check_case <name> <same-picture-as: none|FILE|-> [as-user-prefix...]
  local name=$1 like=$2 before after
  shift 2
  before=$(fingerprint)
  if ! timeout 30 "$snap" --settings "$ini" "$work/shot.png" 2>"$work/snap.err"; then
    fail "$name: the snapshot did not render ($(head -c 300 "$work/snap.err"))"
  elif [ "$like" != - ]; then
    if [ "$like" = none ]; then reference_png "$work/want.png"; else reference_png "$work/want.png" "$like"; fi
    cmp -s "$work/shot.png" "$work/want.png" || fail "$name: the picture differs from the expected one"
  fi
  run_and_escape "$name" /S "$@"
  # A file that is not read at all says so over the dialog.
  run_and_end "$name" /C escape ${dialog_message:+message} -- "$@"
  after=$(fingerprint)
  [ "$before" = "$after" ] || fail "$name: the settings file changed without OK: $before -> $after"
  echo "$name: snapshot, display and dialog open; untouched without OK"
}

start_xvfb 1024x768 || { echo "SKIP: Xvfb cannot start here"; exit 77; }

# "huge": files far over 1 MiB, which are not read: one line of 100 MB,
# which would all be caption, and 1 GB (sparse, one line of zero bytes when
# read). The display and the dialog open in time with the defaults, say so
# in one line on stderr (the dialog also in a message over it), need no
# more memory than with no file at all, end by a key or SIGTERM, and leave
# the file as it was. A file of exactly 1 MiB is read, and OK writes it
# back byte for byte.
if [ "${3:-}" = huge ]; then
  run_and_end no-file /S escape
  base_s=$PEAK_KB
  run_and_end no-file /C escape
  base_c=$PEAK_KB
  echo "no file: peak memory /S ${base_s} kB, /C ${base_c} kB"
  # told <case> <mode>: the one line on stderr, and memory as with no file.
  told() {
    local base=$base_s
    [ "$2" = /C ] && base=$base_c
    [ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q "^clocksaver: settings file $ini is larger than 1 MiB: not read" "$work/stderr" ||
      fail "$1: $2 did not say in one line that the file is not read: $(head -c 300 "$work/stderr")"
    [ -n "${CLOCKSAVER_SANITIZED:-}" ] || { [ -n "$PEAK_KB" ] && [ "$PEAK_KB" -le $((base + 16384)) ]; } ||
      fail "$1: $2 peak memory ${PEAK_KB:-?} kB, with no file ${base} kB"
    echo "$1: $2 peak memory ${PEAK_KB:-?} kB"
  }
  reference_png "$work/want.png"
  for size in 100MB 1GB; do
    if [ "$size" = 100MB ]; then
      head -c 100000000 /dev/zero | tr '\0' 'x' >"$ini"
    else
      rm -f "$ini"
      truncate -s 1G "$ini"
    fi
    before=$(fingerprint)
    timeout 30 "$snap" --settings "$ini" "$work/shot.png" 2>/dev/null || fail "$size: no snapshot within 30 s"
    cmp -s "$work/shot.png" "$work/want.png" || fail "$size: the picture is not the default one"
    for how in escape term; do
      run_and_end "$size" /S "$how" && told "$size" /S
      run_and_end "$size" /C "$how" message && told "$size" /C
    done
    [ "$before" = "$(fingerprint)" ] || fail "$size: the file changed without OK"
  done

  { head -c $((1048576 - 9)) /dev/zero | tr '\0' 'Q'; printf '\r\n0\r\n-1\r\n'; } >"$ini"
  cp "$ini" "$work/mib"
  [ "$(press_ok 1MiB)" = saved ] || fail "1 MiB: OK did not save"
  cmp -s "$ini" "$work/mib" || fail "1 MiB: OK did not write the file back byte for byte"

  [ "$failures" -eq 0 ] || { echo "huge files: $failures failures"; exit 1; }
  echo "huge files: not read, said so, memory as with no file; 1 MiB read and written back whole"
  exit 0
fi

# A directory where the file should be: read as missing; OK is refused.
mkdir "$ini"
check_case directory none
[ "$(press_ok directory)" = refused ] || fail "directory: OK did not report the failed save"
[ -d "$ini" ] && [ -z "$(ls -A "$ini")" ] || fail "directory: the folder was changed"
rmdir "$ini"

# A FIFO that nobody writes to: nothing may wait for it. Read as missing;
# both modes also end on SIGTERM; OK is refused and the FIFO stays.
mkfifo "$ini"
check_case fifo none
run_and_end fifo /S term
run_and_end fifo /C term
[ "$(press_ok fifo)" = refused ] || fail "fifo: OK did not report the failed save"
[ -p "$ini" ] || fail "fifo: the FIFO was replaced"
rm -f "$ini"

# A link to nowhere: read as missing.
ln -s "$work/nowhere/clocksaver.ini" "$ini"
check_case dangling-link none
rm -f "$ini"

# Unreadable. Root reads a file of mode 000 all the same, so this runs as an
# ordinary user where we can switch to one.
printf 'Secret\r\n5\r\n6\r\n' >"$ini"
chmod 000 "$ini"
chmod 777 "$work"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work")
  # The picture for an unreadable file is the default one.
  before=$(fingerprint)
  run_and_escape unreadable /S "${as_nobody[@]}"
  run_and_escape unreadable /C "${as_nobody[@]}"
  [ "$before" = "$(fingerprint)" ] || fail "unreadable: the file changed"
  echo "unreadable: display and dialog open as an ordinary user; untouched"
else
  echo "unreadable: skipped (mode 000 does not stop root, and no other user to switch to)"
fi
chmod 755 "$work"
rm -f "$ini"

# 100 MB of lines: far over 1 MiB, so not read at all, though the first
# three lines would do.
{ printf 'Big\r\n3\r\n-4\r\n'; yes 'a line that is never read' | head -c 100000000; } >"$ini"
dialog_message=1 check_case 100MB none
rm -f "$ini"

# Of a file of up to 1 MiB only the first three lines count.
{ printf 'Big\r\n3\r\n-4\r\n'; yes 'a line that is never read' | head -c $((1048576 - 13)); } >"$ini"
printf 'Big\r\n3\r\n-4\r\n' >"$work/small.ini"
check_case 1MiB-of-lines "$work/small.ini"
rm -f "$ini"

# Binary bytes, NULs and lone CRs included.
head -c 4096 "$exe" >"$ini"  # fixed bytes, NULs and all
printf '\x00\x01\r\xff\x80\r\n\x00\x00\r\n\r\r\xfe\r\n' >>"$ini"
check_case binary -
# OK writes what the dialog shows: the offsets as plain numbers.
[ "$(press_ok binary)" = saved ] || fail "binary: OK did not save"
lines=$(tr -d '\r' <"$ini" | sed -n '2p;3p' | grep -c -E '^-?[0-9]+$')
[ "$lines" -eq 2 ] || fail "binary: after OK lines 2 and 3 are not plain numbers"
rm -f "$ini"

finish "bad files" "all cases open with sound values and write nothing without OK"
