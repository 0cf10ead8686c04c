#!/usr/bin/env bash
# The dialog on a full filesystem: OK brings up the message box, the dialog
# stays open, the old settings file stays whole, no temporary file is left.
#   full_disk_dialog.sh path/to/clocksaver        (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
bin=$(realpath "$1")
needs Xvfb xdotool

mnt=$(mktemp -d)
pid=
trap 'stop "$pid"; stop_xvfb; umount "$mnt" 2>/dev/null; rmdir "$mnt"' EXIT
# The settings live beside the executable, so it goes on the small
# filesystem too.
size_kb=$(( $(stat -c %s "$bin") / 1024 + 256 ))
if ! err=$(mount -t tmpfs -o "size=${size_kb}k,mode=0755" tmpfs "$mnt" 2>&1); then
  echo "SKIP: cannot mount a tmpfs here ($err); needs root or CAP_SYS_ADMIN"
  exit 77
fi
exe=$mnt/clocksaver
cp "$bin" "$exe"
ini=$mnt/clocksaver.in1.ini
printf 'Old caption\r\n2\r\n-3\r\n' >"$ini"
old=$(sha256sum <"$ini")
# Fill what is left.
dd if=/dev/zero of="$mnt/filler" bs=4k 2>/dev/null
leftovers() { ls -A "$mnt" | grep -v -x -e clocksaver -e clocksaver.in1.ini -e filler -e clocksaver.in1; }

start_xvfb 1024x768 || { echo "SKIP: Xvfb cannot start here"; exit 77; }
"$exe" /C &
pid=$!
win=$(wait_window "$pid" 10) || { fail "/C shows no window on the full filesystem"; finish "full disk dialog"; }
xdotool windowfocus --sync "$win" type --delay 20 "New caption"
xdotool key Return
if wait_windows "$pid" 2; then
  echo "full disk: OK brought up the message box and the dialog stays open"
else
  fail "OK on a full filesystem did not show the message box (dialog running: $(running "$pid" && echo yes || echo no))"
fi
[ "$(sha256sum <"$ini")" = "$old" ] || fail "the old settings file changed"
[ -z "$(leftovers)" ] || fail "left behind: $(leftovers)"

# Dismiss the box, then close the dialog without saving.
xdotool key Escape
sleep 0.3
win=$(windows_of "$pid" | head -1)
[ -n "$win" ] && xdotool windowfocus --sync "$win" key Escape
ends_with "$pid" 0 "Escape closes the dialog with 0"
[ "$(sha256sum <"$ini")" = "$old" ] || fail "the old settings file changed"
[ ! -e "$mnt/clocksaver.in1" ] || fail "the lock file was left"
[ -z "$(leftovers)" ] || fail "left behind: $(leftovers)"

finish "full disk dialog" "message shown, old file whole, nothing half-written left"
