#!/usr/bin/env bash
# The real XScreenSaver daemon with two monitors on one X screen and the
# saver as its only program: blanking starts one copy per monitor and no
# more, the X server's memory stays flat, the picture is on one monitor and
# black on the other, and unblanking leaves nothing of ours running.
#   xscreensaver.sh path/to/clocksaver      (exit 77: skipped, and why)
# The daemon runs no programs for root: run as root (as CI does), the test
# makes a user of its own for the daemon and removes it afterwards.
set -u
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/xvfb.sh"
seconds=${XSS_SECONDS:-10}

skip() { echo "SKIP: $*"; exit 77; }
for tool in xscreensaver xscreensaver-command Xvfb xrandr convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
user=
daemon=
cleanup() {
  local p
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null
  if [ -n "$user" ]; then
    # What the daemon left (its own helpers), then the user itself.
    for p in $(ps -u "$user" -o pid= 2>/dev/null); do kill "$p" 2>/dev/null; done
    sleep 0.3
    for p in $(ps -u "$user" -o pid= 2>/dev/null); do kill -KILL "$p" 2>/dev/null; done
    userdel "$user" 2>/dev/null
  fi
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=cs-xss-$$
  useradd --no-create-home --home-dir "$work" --shell /bin/sh "$user" 2>"$work/useradd.err" ||
    { user=; skip "cannot make a user for the daemon: $(head -1 "$work/useradd.err")"; }
  command -v runuser >/dev/null || skip "runuser is not installed"
  as_user=(runuser -u "$user" --)
  chmod 755 "$work"
fi

# The saver, and a wrapper in XScreenSaver's programs list that notes every
# start before it becomes the saver.
cp "$binary" "$work/clocksaver"
supp=$here/lsan.supp
[ -f "$supp" ] && cp "$supp" "$work/lsan.supp"
cat >"$work/start" <<EOF
#!/bin/sh
echo "\$\$ \$XSCREENSAVER_WINDOW" >>"$work/starts"
exec "$work/clocksaver" "\$@"
EOF
chmod 755 "$work/start"
: >"$work/starts"
cat >"$work/.xscreensaver" <<EOF
timeout: 1:00:00
cycle: 0:00:00
lock: False
mode: one
selected: 0
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: "Clocksaver" $work/start /S \\n
EOF
[ -n "$user" ] && chown -R "$user": "$work"

start_xvfb 2080x1024
output=$(xrandr | awk '/ connected/ {print $1; exit}')
xrandr --setmonitor '*left' 1280/338x1024/270+0+0 "$output" >/dev/null
xrandr --setmonitor right 800/211x600/158+1280+0 none >/dev/null
monitors=$(xrandr --listmonitors | awk 'NR == 1 {print $2}')
check "two monitors, the first one primary" \
  test "$monitors" = 2 -a -n "$(xrandr --listmonitors | grep ' 0: \*left')"

# The daemon and everything it starts see only this; no session bus, so
# nothing is started to provide one.
run() {
  "${as_user[@]}" env -i HOME="$work" USER="${user:-$(id -un)}" PATH=/usr/bin:/bin \
    DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    LSAN_OPTIONS="suppressions=$work/lsan.supp" "$@"
}
run xscreensaver --no-splash --verbose >"$work/daemon.log" 2>&1 &
daemon=$!
ready=
for _ in $(seq 50); do
  run xscreensaver-command -version >/dev/null 2>&1 && { ready=1; break; }
  running "$daemon" || break
  sleep 0.2
done
[ -n "$ready" ] || skip "the daemon did not start: $(grep -v '^$' "$work/daemon.log" | tail -1)"

rss() { awk '/^VmRSS/ {print $2}' "/proc/$XVFB_PID/status"; }
before=$(rss)
run xscreensaver-command -activate >/dev/null
sleep 1
blanked=$(rss)
sleep $((seconds - 1))
after=$(rss)
starts=$(wc -l <"$work/starts")
echo "     starts in ${seconds} s: $starts; X server memory: ${before} kB before," \
  "${blanked} kB blanked, ${after} kB ${seconds} s later"
check "at most one start per monitor" test "$starts" -ge 1 -a "$starts" -le "$monitors"
check "the X server's memory stays flat while blanked" test $((after - blanked)) -le 8192
mapfile -t copies < <(awk '{print $1}' "$work/starts")
ended=0
for p in "${copies[@]}"; do running "$p" || ended=$((ended + 1)); done
check "no copy ended while blanked" is "$ended" 0
import -window root "$work/blanked.png"
first=$(pixel 640 512 "$work/blanked.png") second=$(pixel 1680 300 "$work/blanked.png")
echo "     monitor centres: $first and $second"
check "the picture on one monitor, black on the other" \
  test "$first" != 0,0,0 -a "$second" = 0,0,0 -o "$first" = 0,0,0 -a "$second" != 0,0,0

run xscreensaver-command -deactivate >/dev/null
left=
for _ in $(seq 50); do
  left=
  for p in "${copies[@]}"; do running "$p" && left+=" $p"; done
  [ -z "$left" ] && break
  sleep 0.1
done
check "unblanking leaves no copy running" is "$left" ""
check "and no lock file" test ! -e "$work/clocksaver.in1"

echo "XScreenSaver end-to-end: $failures failed"
[ "$failures" -eq 0 ]
