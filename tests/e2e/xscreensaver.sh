#!/usr/bin/env bash
# The real XScreenSaver daemon with several monitors on one X screen and the
# saver as its only program: blanking starts one copy per monitor and no
# more, the X server's memory stays flat, the waiting copies cost nothing,
# the clocks are on the primary monitor and black on the others at every
# blank, and unblanking leaves nothing of ours running. The daemon sees its
# copies end by SIGTERM; the settings' preview gives way to a blank and
# shows the clocks again after it.
#   xscreensaver.sh path/to/clocksaver [BLANKS2 [BLANKS3 [BLANKS0]]]
#                                             (exit 77: skipped, and why)
# BLANKS2 and BLANKS3 blanks (20 and 10) on two and on three monitors, and
# BLANKS0 (5) on two of which none is primary.
# The daemon runs no programs for root: run as root (as CI does), the test
# makes a user of its own for the daemon and removes it afterwards.
set -u
binary=$(realpath "$1")
blanks2=${2:-20} blanks3=${3:-10} blanks0=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
seconds=${XSS_SECONDS:-10}

skip() { echo "SKIP: $*"; exit 77; }
needs xscreensaver xscreensaver-command Xvfb xrandr convert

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

# The daemon and everything it starts see only this; no session bus, so
# nothing is started to provide one.
run() {
  "${as_user[@]}" env -i HOME="$work" USER="${user:-$(id -un)}" PATH=/usr/bin:/bin \
    DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    LSAN_OPTIONS="suppressions=$work/lsan.supp" "$@"
}

# An X server of WxH with the monitors given as NAME:WxH+X+Y ("*" before
# the name makes it the primary), and the daemon on it.
start_session() {  # start_session WxH MONITOR...
  local size=$1 output m name
  shift
  start_xvfb "$size"
  output=$(xrandr | awk '/ connected/ {print $1; exit}')
  centres=() primary_centre=
  for m in "$@"; do
    name=${m%%:*} m=${m#*:}
    xrandr --setmonitor "$name" "$(awk -F'[x+]' '{printf "%d/%dx%d/%d+%d+%d", $1, $1 * 0.264, $2, $2 * 0.264, $3, $4}' <<<"$m")" \
      "$output" >/dev/null
    output=none
    centres+=("$(awk -F'[x+]' '{print $3 + int($1 / 2), $4 + int($2 / 2)}' <<<"$m")")
    [ "${name#\*}" != "$name" ] && primary_centre=${centres[-1]}
  done
  monitors=$(xrandr --listmonitors | awk 'NR == 1 {print $2}')
  check "$# monitors" is "$monitors" $#
  if [ -n "$primary_centre" ]; then
    check "one of them primary" test -n "$(xrandr --listmonitors | grep -E '^ *[0-9]+: \*')"
  else
    primary_centre=${centres[0]}  # none is primary: the first counts as such
  fi
  : >"$work/starts"
  run xscreensaver --no-splash --verbose >"$work/daemon.log" 2>&1 &
  daemon=$!
  ready=
  wait_until 10 daemon_ready
  [ -n "$ready" ] || skip "the daemon did not start: $(grep -v '^$' "$work/daemon.log" | tail -1)"
}
# The daemon answers (ready=1), or has ended.
daemon_ready() {
  run xscreensaver-command -version >/dev/null 2>&1 && { ready=1; return 0; }
  ! running "$daemon"
}
stop_session() {
  kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  daemon=
  stop_xvfb
}

# The copies of the last blank, from the wrapper's notes.
copies_since() {  # copies_since LINE   -> pids of the starts after that line
  tail -n +"$(($1 + 1))" "$work/starts" | awk '{print $1}'
}
# Whether all the given copies have ended; those left in $left.
all_ended() {
  local p
  left=
  for p in "$@"; do running "$p" && left+=" $p"; done
  [ -z "$left" ]
}
# Unblanks and waits until the given copies have ended; those left in $left.
# A copy ends at once; the time is for a sanitizer's build on a busy machine.
unblank() {
  run xscreensaver-command -deactivate >/dev/null
  wait_until 15 all_ended "$@"
}
# A screenshot in SHOT with the picture at the primary's centre.
primary_drawn() {  # primary_drawn SHOT
  screenshot "$1"
  [ "$(pixel ${primary_centre% *} ${primary_centre#* } "$1")" != 0,0,0 ]
}
# The clocks on the primary monitor and black on every other one: waits up
# to 10 s for the picture at the primary's centre, then looks at all centres.
# What is where goes to $seen.
clocks_on_primary() {  # clocks_on_primary SHOT
  local c x y colour ok=1
  sleep 0.5
  wait_until 10 primary_drawn "$1"
  seen=
  for c in "${centres[@]}"; do
    x=${c% *} y=${c#* }
    colour=$(pixel "$x" "$y" "$1")
    if [ "$c" = "$primary_centre" ]; then
      seen+=" primary:$colour"
      [ "$colour" != 0,0,0 ] || ok=
    else
      seen+=" other:$colour"
      [ "$colour" = 0,0,0 ] || ok=
    fi
  done
  [ -n "$ok" ]
}

rss() { awk '/^VmRSS/ {print $2}' "/proc/$XVFB_PID/status"; }
cpu() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }

# One long blank: what it costs.
start_session 2080x1024 '*left:1280x1024+0+0' 'right:800x600+1280+0'
before=$(rss)
run xscreensaver-command -activate >/dev/null
sleep 1
blanked=$(rss)
mapfile -t copies < <(copies_since 0)
declare -A ticks=()
for p in "${copies[@]}"; do ticks[$p]=$(cpu "$p"); done
sleep $((seconds - 1))
after=$(rss)
starts=$(wc -l <"$work/starts")
echo "     starts in ${seconds} s: $starts; X server memory: ${before} kB before," \
  "${blanked} kB blanked, ${after} kB ${seconds} s later"
check "at most one start per monitor" test "$starts" -ge 1 -a "$starts" -le "$monitors"
check "the X server's memory stays flat while blanked" test $((after - blanked)) -le 8192
mapfile -t copies < <(copies_since 0)
ended=0
for p in "${copies[@]}"; do running "$p" || ended=$((ended + 1)); done
check "no copy ended while blanked" is "$ended" 0
# The copy that holds no lock is the one that waits.
waiting=
for p in "${copies[@]}"; do
  ls -l "/proc/$p/fd" 2>/dev/null | grep -q "\.in1$" || waiting=$p
done
if [ -n "$waiting" ] && [ -n "${ticks[$waiting]:-}" ]; then
  used=$(($(cpu "$waiting") - ticks[$waiting]))
  echo "     the waiting copy used $used CPU ticks in $((seconds - 1)) s"
  check "the waiting copy uses no CPU" test "$used" -le 5
fi
check "the clocks on the primary monitor, black on the other" clocks_on_primary "$work/blanked.png"
echo "     monitor centres:$seen"
# The next saver: the daemon ends these copies (SIGTERM) and reaps them.
run xscreensaver-command -next >/dev/null
wait_until 10 all_ended "${copies[@]}"
ended_lines() { grep -E "pid ($(IFS='|'; echo "${copies[*]}")).*(exited|terminated)" "$work/daemon.log"; }
wait_until 5 ended_lines >/dev/null
ended_lines | sed 's/^/     daemon: /'
check "the daemon sees its copies end by SIGTERM" test -n "$(ended_lines | grep SIGTERM)"
check "and never \"abnormally\"" eval '! ended_lines | grep -q abnormally'
mapfile -t copies < <(copies_since 0)
unblank "${copies[@]}"
check "unblanking leaves no copy running" is "$left" ""
check "and no lock file" test ! -e "$work/clocksaver.in1"

# Many blanks: the clocks land on the primary every time.
many_blanks() {  # many_blanks COUNT [WHAT]
  local i line wrong=0 stray=0 extra=0 what=${2:-$monitors monitors}
  for i in $(seq "$1"); do
    line=$(wc -l <"$work/starts")
    run xscreensaver-command -activate >/dev/null
    if ! clocks_on_primary "$work/blank$i.png"; then
      wrong=$((wrong + 1))
      echo "     blank $i:$seen"
    fi
    mapfile -t copies < <(copies_since "$line")
    [ "${#copies[@]}" -le "$monitors" ] || extra=$((extra + 1))
    unblank "${copies[@]}"
    [ -z "$left" ] || stray=$((stray + 1))
  done
  echo "     $what: the clocks elsewhere than on the primary in $wrong of $1 blanks;" \
    "$(wc -l <"$work/starts") starts in all"
  check "$what, $1 blanks: the clocks on the primary every time" is "$wrong" 0
  check "$what: at most one start per monitor and blank" is "$extra" 0
  check "$what: every unblank leaves no copy running" is "$stray" 0
  check "$what: and no lock file" test ! -e "$work/clocksaver.in1"
}
many_blanks "$blanks2"
stop_session

# The primary in the middle of three.
start_session 2848x768 'left:1024x768+0+0' '*middle:800x600+1024+0' 'right:1024x768+1824+0'
many_blanks "$blanks3"
stop_session

# The settings' preview running: it takes no grab, so the daemon blanks;
# it shows the clocks, gives way to the blank, which shows them on the
# primary, waits black without the lock and shows the clocks again once the
# blank has ended: the settings start it only once. Before, the daemon
# logged "unable to grab" and the blank stayed black while the preview held
# the lock; later the preview was ended and its frame stayed frozen.
start_session 2080x1024 '*left:1280x1024+0+0' 'right:800x600+1280+0'
line=$(wc -l <"$work/starts")
run xscreensaver-settings >"$work/settings.log" 2>&1 &
settings=$!
preview=
for _ in $(seq 100); do
  preview=$(copies_since "$line" | head -1)
  [ -n "$preview" ] && break
  sleep 0.1
done
holds_lock() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q "\.in1$"; }
# A frame of the preview's window with something drawn in it, in SHOT.
preview_drawn() {  # preview_drawn SHOT
  screenshot "$1" "$window" &&
    [ "$(convert "$1" -format '%[fx:maxima.intensity > 0.1 ? 1 : 0]' info:)" = 1 ]
}
if [ -z "$preview" ]; then
  fail "the settings show no preview: $(tail -1 "$work/settings.log")"
else
  for _ in $(seq 50); do [ -e "$work/clocksaver.in1" ] && break; sleep 0.1; done
  check "the preview holds the lock" test -e "$work/clocksaver.in1"
  window=$(tail -n +"$((line + 1))" "$work/starts" | awk '{print $2; exit}')
  check "the preview shows the clocks" wait_until 5 preview_drawn "$work/preview.png"
  line=$(wc -l <"$work/starts")
  run timeout 20 xscreensaver-command -activate >"$work/activate.log" 2>&1
  check "the daemon blanks while the preview runs" is "$?" 0
  check "the daemon took the keyboard" eval '! grep -q "unable to grab" "$work/daemon.log"'
  check "the blank shows the clocks on the primary" clocks_on_primary "$work/over-preview.png"
  echo "     monitor centres:$seen"
  mapfile -t copies < <(copies_since "$line")
  holder=
  for p in "${copies[@]}"; do holds_lock "$p" && holder=$p; done
  check "a copy of the blank holds the lock" test -n "$holder"
  check "the preview gave way and waits" eval 'running "$preview" && ! holds_lock "$preview"'
  ticks=$(cpu "$preview")
  sleep 5
  used=$(($(cpu "$preview") - ticks))
  echo "     the preview waiting for the lock used $used CPU ticks in 5 s"
  check "the waiting preview uses no CPU" test "$used" -le 5
  unblank "${copies[@]}"
  check "unblanking leaves no copy of the blank running" is "$left" ""
  check "the preview takes the lock again" wait_until 5 holds_lock "$preview"
  check "and shows the clocks again" wait_until 5 preview_drawn "$work/preview-again.png"
  check "the settings started it no more" is "$(copies_since "$line" | wc -l)" "${#copies[@]}"
fi
# The settings program itself (the preview's parent), not what started it.
settings_program=$(awk '{print $4}' "/proc/$preview/stat" 2>/dev/null)
[ -n "$settings_program" ] && kill "$settings_program" 2>/dev/null
kill "$settings" 2>/dev/null
wait "$settings" 2>/dev/null
check "the preview ends with the settings" wait_gone "$preview" 5
check "and leaves no lock" test ! -e "$work/clocksaver.in1"
stop_session

# None primary: the first one counts as the primary.
start_session 2080x1024 'left:1280x1024+0+0' 'right:800x600+1280+0'
many_blanks "$blanks0" "2 monitors, none primary"
stop_session

finish "XScreenSaver end-to-end"
