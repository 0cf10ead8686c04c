#!/usr/bin/env bash
# Bad settings files: a directory, a link to nowhere, unreadable, 100 MB of
# lines, binary bytes. The display (snapshot and real window) and the dialog
# still open; nothing is written unless OK is pressed.
#   bad_files.sh path/to/clocksaver path/to/clocksaver-snapshot [huge]   (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/xvfb.sh"
bin=$(realpath "$1")
snap=$(realpath "$2")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
chmod 755 "$work"
exe=$work/clocksaver
cp "$bin" "$exe"
ini=$work/clocksaver.in1.ini
lock=$work/clocksaver.in1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What the settings path is, byte for byte and by its metadata.
fingerprint() {
  if [ -L "$ini" ]; then echo "link $(readlink "$ini")"; return; fi
  [ -e "$ini" ] || { echo missing; return; }
  stat -c '%F %s %Y.%y %i %a' "$ini"
  [ -f "$ini" ] && [ -r "$ini" ] && sha256sum <"$ini"
}

# The dialog's and the display's windows, for the copy with this pid.
run_and_escape() {  # run_and_escape <case> <mode> [as-user-prefix...]
  local name=$1 mode=$2 pid win rc
  shift 2
  "$@" "$exe" "$mode" 2>"$work/stderr" &
  pid=$!
  if ! win=$(wait_window "$pid" 10); then
    fail "$name: $mode shows no window ($(head -c 300 "$work/stderr"))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  xdotool windowfocus --sync "$win" key Escape 2>/dev/null
  for _ in $(seq 100); do running "$pid" || break; sleep 0.05; done
  running "$pid" && { fail "$name: $mode did not end on Escape"; kill -KILL "$pid"; }
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$name: $mode ended with $rc"
  [ ! -e "$lock" ] || fail "$name: $mode left the lock file"
  return 0
}

# Opens the dialog, presses Enter (OK). Prints "saved" when the dialog
# closed, "refused" when a message box came up (which it then dismisses).
press_ok() {  # press_ok <case>
  local name=$1 pid win n result=
  "$exe" /C 2>/dev/null &
  pid=$!
  win=$(wait_window "$pid" 10) || { fail "$name: /C shows no window"; kill -KILL "$pid"; wait "$pid"; return; }
  xdotool windowfocus --sync "$win" key Return 2>/dev/null
  for _ in $(seq 100); do
    running "$pid" || { result=saved; break; }
    n=$(windows_of "$pid" | wc -l)
    [ "$n" -ge 2 ] && { result=refused; break; }
    sleep 0.05
  done
  if [ "$result" = refused ]; then
    xdotool key Escape 2>/dev/null   # the message box
    sleep 0.3
    running "$pid" || fail "$name: the dialog closed with the message box"
    win=$(windows_of "$pid" | head -1)
    xdotool windowfocus --sync "$win" key Escape 2>/dev/null
    for _ in $(seq 100); do running "$pid" || break; sleep 0.05; done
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
  if ! "$snap" --settings "$ini" "$work/shot.png" 2>"$work/snap.err"; then
    fail "$name: the snapshot did not render ($(head -c 300 "$work/snap.err"))"
  elif [ "$like" != - ]; then
    if [ "$like" = none ]; then reference_png "$work/want.png"; else reference_png "$work/want.png" "$like"; fi
    cmp -s "$work/shot.png" "$work/want.png" || fail "$name: the picture differs from the expected one"
  fi
  run_and_escape "$name" /S "$@"
  run_and_escape "$name" /C "$@"
  after=$(fingerprint)
  [ "$before" = "$after" ] || fail "$name: the settings file changed without OK: $before -> $after"
  echo "$name: snapshot, display and dialog open; untouched without OK"
}

start_xvfb 1024x768 || { echo "SKIP: Xvfb cannot start here"; exit 77; }

# "huge": one line of 100 MB, which is all caption. The display draws only
# the end that can show. The dialog's edit field lays out all of it and is
# not tried here.
if [ "${3:-}" = huge ]; then
  head -c 100000000 /dev/zero | tr '\0' 'x' >"$ini"
  timeout 30 "$snap" --settings "$ini" "$work/shot.png" || fail "huge caption: no snapshot within 30 s"
  run_and_escape huge-caption /S
  [ "$failures" -eq 0 ] || { echo "huge caption: $failures failures"; exit 1; }
  echo "huge caption: the display opens and ends"
  exit 0
fi

# A directory where the file should be: read as missing; OK is refused.
mkdir "$ini"
check_case directory none
[ "$(press_ok directory)" = refused ] || fail "directory: OK did not report the failed save"
[ -d "$ini" ] && [ -z "$(ls -A "$ini")" ] || fail "directory: the folder was changed"
rmdir "$ini"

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

# 100 MB of lines: only the first three count.
{ printf 'Big\r\n3\r\n-4\r\n'; yes 'a line that is never read' | head -c 100000000; } >"$ini"
printf 'Big\r\n3\r\n-4\r\n' >"$work/small.ini"
check_case 100MB "$work/small.ini"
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

if [ "$failures" -ne 0 ]; then
  echo "bad files: $failures failures"
  exit 1
fi
echo "bad files: all cases open with sound values and write nothing without OK"
