#!/usr/bin/env bash
# The Debian package as a user meets it: built with CPack, checked by
# lintian, installed with apt-get onto this machine, then used by a new
# ordinary user under an X server of our own: the clocks (/S), the settings
# (/C) saved into ~/.config/clocksaver, XScreenSaver finding the saver's
# description and running it in its window, mate-screensaver listing,
# previewing and running it (the preview back after the blank), xsecurelock
# showing it until the password is typed and through its resets (SIGUSR1).
# The desktop entries pass desktop-file-validate. Root's dialog writes nothing beside the program, a settings file
# an administrator put there gives a new user the starting values, and the
# purge leaves nothing. The package and
# the users are removed at the end. Needs root (77: skipped otherwise).
#   deb.sh path/to/build-dir path/to/source-dir
set -u
build=$(realpath "$1")
source=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"

[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
needs cpack apt-get lintian desktop-file-validate useradd setpriv Xvfb xdotool import xscreensaver xscreensaver-command
if dpkg-query -W -f='${Status}' clocksaver 2>/dev/null | grep -q installed; then
  echo "SKIP: a clocksaver package is installed already; not touching it"
  exit 77
fi

work=$(mktemp -d)
chmod 755 "$work"
user=cstest$$
user2=cstest$$b
installed=0
cleanup() {
  local p u
  for u in "$user" "$user2"; do
    # Whatever still runs as a throwaway user was started here.
    for p in $(pgrep -u "$u" 2>/dev/null); do kill -KILL "$p" 2>/dev/null; done
  done
  stop_xvfb
  for u in "$user" "$user2"; do id "$u" >/dev/null 2>&1 && userdel -r "$u" 2>/dev/null; done
  rm -f /usr/bin/clocksaver.in1.ini
  if [ "$installed" = 1 ]; then
    apt-get -o DPkg::Lock::Timeout=600 purge -y -q clocksaver >/dev/null 2>&1 ||
      echo "WARNING: could not purge the clocksaver package"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- Build and lint ----------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/pkg/clocksaver_*.deb)
echo "built $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1
rc=$?
grep -v "^running with root" "$work/lintian.log"
[ "$rc" -eq 0 ] || fail "lintian reports errors"

# --- Install -------------------------------------------------------------------
# Without recommendations, so that nothing but the package and what it needs
# comes onto the machine.
installed=1
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
  --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; echo "FAIL: apt-get install"; exit 1; }
version=$(dpkg-query -W -f='${Version}' clocksaver)
check "installed as /usr/bin/clocksaver" test -x /usr/bin/clocksaver
check "XScreenSaver's folder links to it" \
  test "$(readlink -f /usr/libexec/xscreensaver/clocksaver)" = /usr/bin/clocksaver
for f in /usr/share/xscreensaver/config/clocksaver.xml /usr/share/man/man1/clocksaver.1.gz \
  /usr/share/applications/clocksaver-settings.desktop /usr/share/doc/clocksaver/copyright \
  /usr/share/applications/screensavers/clocksaver.desktop /usr/libexec/xsecurelock/saver_clocksaver \
  /usr/share/clocksaver/installed; do
  check "ships $f" test -f "$f"
done
check "ships its icon" test -f /usr/share/icons/hicolor/128x128/apps/clocksaver.png
# Both desktop entries valid (hints aside, which Debian's own screen-saver
# entries get too), the savers' one naming the package's copy by its path.
for f in /usr/share/applications/clocksaver-settings.desktop \
  /usr/share/applications/screensavers/clocksaver.desktop; do
  desktop-file-validate "$f" >"$work/validate.log" 2>&1
  valid=$?
  check "desktop-file-validate accepts $(basename "$f")" \
    eval '[ "$valid" -eq 0 ] && ! grep -v ": hint: " "$work/validate.log" | grep -q .'
  check "$(basename "$f") has a German name and the icon" \
    eval 'grep -q "^Name\[de\]=" "$f" && grep -qx "Icon=clocksaver" "$f"'
  sed 's/^/     /' "$work/validate.log"
done
check "the savers' entry runs the package's copy" grep -qx \
  "Exec=/usr/libexec/xscreensaver/clocksaver /S" /usr/share/applications/screensavers/clocksaver.desktop
check "--version gives the package's version" \
  test "$(/usr/bin/clocksaver --version)" = "clocksaver $version"
# Installed-Size against what the installed files take on the disk (links
# as themselves, not the program once more), within 5%.
declared=$(dpkg-deb -f "$deb" Installed-Size)
used=$(dpkg -L clocksaver | while read -r f; do [ -d "$f" ] && [ ! -L "$f" ] || printf '%s\0' "$f"; done |
  xargs -0 du -ck | tail -1 | cut -f1)
check "Installed-Size $declared KiB for $used KiB of files" \
  test "$((declared * 100))" -ge "$((used * 95))" -a "$((declared * 100))" -le "$((used * 105))"

start_xvfb 800x600 || { echo "SKIP: Xvfb cannot start here"; exit 77; }
besides() { ls -d /usr/bin/clocksaver.* 2>/dev/null; }

# The dialog as started by "$@": OK (after typing the text, if any); the
# function named runs while it is open. A dialog left open (its save failed)
# is ended.
dialog_ok() {  # dialog_ok <what> <text> <while-open> command...
  local what=$1 text=$2 during=$3 pid win
  shift 3
  "$@" 2>"$work/dialog.err" &
  pid=$!
  if ! win=$(wait_window "$pid" 10); then
    fail "$what: /C shows nothing: $(cat "$work/dialog.err")"
    kill -KILL "$pid" 2>/dev/null
    return
  fi
  "$during"
  [ -n "$text" ] && xdotool windowfocus --sync "$win" type --delay 30 "$text"
  xdotool windowfocus --sync "$win" key Return
  ends_with "$pid" 0 "$what: /C ends with 0 after OK" 10
}

# --- A new user ----------------------------------------------------------------
useradd -m -s /bin/sh "$user" || { echo "FAIL: useradd"; exit 1; }
home=$(getent passwd "$user" | cut -d: -f6)
# As a user, with the bare environment of a fresh session. Each step execs
# the next, so that $! is the program itself.
session_of() {  # session_of <user>: sets "session" to the command's start
  session=(setpriv --reuid="$1" --regid="$1" --init-groups
    env -i HOME="$(getent passwd "$1" | cut -d: -f6)" USER="$1" LOGNAME="$1" PATH=/usr/bin:/bin
    DISPLAY="$DISPLAY" LANG=C.UTF-8)
}
session_of "$user"
as_user=("${session[@]}")
picture_pixel() { pixel "$1" "$2" "$source/assets/picture.bmp"; }
# The picture's own pixels on the screen at each X,Y (where nothing is drawn
# over it); the screenshot goes to FILE.
shows_picture() {  # shows_picture WHAT FILE X,Y...
  local what=$1 shot=$2 p
  shift 2
  screenshot "$shot"
  for p in "$@"; do
    check "$what: picture at ($p)" test "$(pixel "${p%,*}" "${p#*,}" "$shot")" = \
      "$(picture_pixel "${p%,*}" "${p#*,}")"
  done
}

"${as_user[@]}" clocksaver --help >"$work/help.txt"
check "--help names the settings in ~/.config/clocksaver" \
  grep -qx "  settings  $home/.config/clocksaver/clocksaver.in1.ini" "$work/help.txt"

# /S: the picture on the screen, pixel for pixel where nothing is drawn over it.
"${as_user[@]}" clocksaver /S 2>"$work/display.err" &
pid=$!
if win=$(wait_window "$pid" 10); then
  sleep 1
  shows_picture /S "$work/display.png" 400,100 700,50 600,300
  check "/S: the lock in the user's folder" test -f "$home/.config/clocksaver/clocksaver.in1"
  xdotool windowfocus --sync "$win" key Escape
  wait "$pid"
  check "/S: ends with 0 on a key" test $? -eq 0
  check "/S: no empty folder left for the lock" test ! -e "$home/.config/clocksaver"
else
  fail "/S shows nothing: $(cat "$work/display.err")"
  kill -KILL "$pid" 2>/dev/null
fi

# /C: OK saves the defaults into the user's folder, nothing beside the program.
dialog_ok "the user" "" : "${as_user[@]}" clocksaver /C
ini=$home/.config/clocksaver/clocksaver.in1.ini
check "/C: saved 15 bytes to ~/.config/clocksaver" test "$(stat -c %s "$ini" 2>/dev/null)" = 15
check "/C: the file is the user's" test "$(stat -c %U "$ini" 2>/dev/null)" = "$user"
check "nothing written beside the program" test -z "$(besides)"

# --- An administrator's settings in /usr/bin --------------------------------------
# The starting values for a user with none of their own, whose first save
# writes their own file; a user with a file of their own keeps it.
printf 'ADMIN\r\n5\r\n-5\r\n' >/usr/bin/clocksaver.in1.ini
useradd -m -s /bin/sh "$user2" || { echo "FAIL: useradd $user2"; exit 1; }
home2=$(getent passwd "$user2" | cut -d: -f6)
session_of "$user2"
"${session[@]}" clocksaver --help >"$work/help2.txt"
check "admin's settings: --help names them as the starting values" grep -qx \
  "  starting  /usr/bin/clocksaver.in1.ini (read while there is no settings file)" "$work/help2.txt"
for who in "$user2" "$user"; do
  session_of "$who"
  dialog_ok "admin's settings: $who" "" : "${session[@]}" clocksaver /C
done
check "admin's settings: the new user's first save keeps them, in their own file" \
  test "$(cat "$home2/.config/clocksaver/clocksaver.in1.ini" 2>/dev/null)" = "$(printf 'ADMIN\r\n5\r\n-5\r')"
check "admin's settings: a user's own file comes first" \
  test "$(cat "$home/.config/clocksaver/clocksaver.in1.ini" 2>/dev/null)" = "$(printf 'QZ0TRX\r\n0\r\n-1\r')"
check "admin's settings: left as they were" \
  test "$(cat /usr/bin/clocksaver.in1.ini)" = "$(printf 'ADMIN\r\n5\r\n-5\r')"
rm /usr/bin/clocksaver.in1.ini

# --- XScreenSaver --------------------------------------------------------------
# Its settings program finds the description by the program's name and reads
# it; its daemon runs the program from its own folder into its window.
cat >"$home/.xscreensaver" <<'EOF'
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
programs:	"Clocksaver"  clocksaver /S  \n\
EOF
chown "$user:" "$home/.xscreensaver"

user_saver() { pgrep -u "$user" -x clocksaver | head -1; }
holds_lock() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q "\.in1$"; }
# Something drawn in the window WINDOW (a screenshot of it in SHOT).
window_drawn() {  # window_drawn WINDOW SHOT
  screenshot "$2" "$1" &&
    [ "$(convert "$2" -format '%[fx:maxima.intensity > 0.1 ? 1 : 0]' info:)" = 1 ]
}
# The user's clocksaver into the variable named, true when there is one.
user_saver_into() { printf -v "$1" '%s' "$(user_saver)"; [ -n "${!1}" ]; }
no_user_saver() { [ -z "$(user_saver)" ]; }
if command -v strace >/dev/null && command -v xscreensaver-settings >/dev/null; then
  "${as_user[@]}" strace -f -qq -e trace=openat -o "$home/settings.trace" xscreensaver-settings \
    >"$work/settings.out" 2>&1 &
  spid=$!
  preview=
  wait_until 10 user_saver_into preview
  check "xscreensaver-settings reads clocksaver.xml" \
    grep -Eq 'openat\(.*/config/clocksaver\.xml", [^)]*\) = [0-9]+$' "$home/settings.trace"
  # Its one remark: a switch without a hyphen. "/S" it is, all the same.
  if grep -i "clocksaver" "$work/settings.out" | grep -qv 'switch does not begin with hyphen "/S"'; then
    fail "xscreensaver-settings complains: $(grep -i clocksaver "$work/settings.out")"
  fi
  if [ -n "$preview" ]; then
    check "xscreensaver-settings previews it with /S in its window" \
      bash -c "tr '\\0' ' ' </proc/$preview/cmdline | grep -q '^clocksaver /S ' &&
               grep -qz '^XSCREENSAVER_WINDOW=' /proc/$preview/environ"
  else
    fail "xscreensaver-settings shows no preview of clocksaver"
  fi
  # The preview first: killed from outside, the settings program leaves it
  # running. Then the settings program and whatever else it started.
  [ -n "$preview" ] && kill "$preview" 2>/dev/null
  # Everything of the user's before waiting: the settings program may have
  # autolaunched a session bus, and strace -f waits for it as its own.
  for p in $(pgrep -P "$spid"); do kill "$p" 2>/dev/null; done
  for p in $(pgrep -u "$user"); do kill "$p" 2>/dev/null; done
  wait "$spid" 2>/dev/null
  wait_until 5 no_user_saver
else
  echo "skipped: xscreensaver-settings under strace (not installed)"
fi

"${as_user[@]}" PATH=/nonexistent /usr/bin/xscreensaver -no-splash >"$work/xss.log" 2>&1 &
XSS_PID=$!
wait_until 10 "${as_user[@]}" xscreensaver-command -version >/dev/null 2>&1
"${as_user[@]}" xscreensaver-command -activate >/dev/null 2>&1
hack=
wait_until 10 user_saver_into hack
if [ -n "$hack" ]; then
  sleep 2
  # The daemon's search path holds only its own folder, so the link was used.
  check "XScreenSaver's daemon started it" \
    test "$(readlink "/proc/$(awk '{print $4}' "/proc/$hack/stat")/exe")" = \
    /usr/libexec/xscreensaver/xscreensaver-gfx
  check "XScreenSaver runs it through its own folder" test "$(readlink "/proc/$hack/exe")" = /usr/bin/clocksaver
  check "XScreenSaver hands it a window" grep -qz '^XSCREENSAVER_WINDOW=' "/proc/$hack/environ"
  shows_picture XScreenSaver "$work/xss.png" 400,100 700,50
  "${as_user[@]}" xscreensaver-command -deactivate >/dev/null 2>&1
  check "XScreenSaver ends it" wait_gone "$hack" 5
else
  fail "XScreenSaver did not start clocksaver: $(tail -5 "$work/xss.log")"
fi
"${as_user[@]}" xscreensaver-command -exit >/dev/null 2>&1
wait "$XSS_PID" 2>/dev/null
XSS_PID=

# A copy of the user's in a host's window that keeps running (hosts may
# start one and replace it at once); its pid.
_hosted() {
  local p
  for p in $(pgrep -u "$user" -x clocksaver); do
    grep -qz '^XSCREENSAVER_WINDOW=' "/proc/$p/environ" 2>/dev/null || continue
    sleep 0.5
    running "$p" && { found=$p; return 0; }
  done
  return 1
}
hosted_saver() { wait_until 15 _hosted && echo "$found"; }

# --- mate-screensaver -------------------------------------------------------------
# It lists the saver by its desktop entry and runs what it names from
# XScreenSaver's folder, with an environment of its own that has no
# XDG_RUNTIME_DIR: the user's runtime folder, as logind makes it, holds the
# lock all the same, so the dialog started from the session stays shut
# while mate's blank runs. Its preferences' preview takes no grab and gives
# way to the blank.
if command -v mate-screensaver >/dev/null && command -v dbus-launch >/dev/null; then
  runtime=/run/user/$(id -u "$user")
  made_runtime=
  if [ ! -e "$runtime" ]; then
    mkdir -p /run/user && mkdir -m 700 "$runtime" && chown "$user:" "$runtime" && made_runtime=1
  fi
  bus=$("${as_user[@]}" XDG_RUNTIME_DIR="$runtime" dbus-launch)
  bus_address=$(sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p' <<<"$bus")
  bus_pid=$(sed -n 's/^DBUS_SESSION_BUS_PID=//p' <<<"$bus")
  mate=("${as_user[@]}" XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS="$bus_address")
  "${mate[@]}" gsettings set org.mate.screensaver themes "['screensavers-clocksaver']"
  "${mate[@]}" gsettings set org.mate.screensaver mode single
  "${mate[@]}" gsettings set org.mate.screensaver lock-enabled false
  "${mate[@]}" mate-screensaver-preferences >"$work/mate-prefs.log" 2>&1 &
  prefs=$!
  if preview=$(hosted_saver); then
    pass "mate's preferences preview it in their window"
    check "the preview holds the lock" test -f "$runtime/clocksaver/clocksaver.in1"
  else
    fail "mate's preferences show no preview of clocksaver: $(tail -1 "$work/mate-prefs.log")"
  fi
  "${mate[@]}" mate-screensaver --no-daemon >"$work/mate.log" 2>&1 &
  mate_pid=$!
  mate_answers() { "${mate[@]}" mate-screensaver-command --query >/dev/null 2>&1; }
  wait_until 10 mate_answers
  "${mate[@]}" timeout 20 mate-screensaver-command --activate >"$work/mate-activate.log" 2>&1
  check "mate-screensaver blanks while the preview runs" \
    eval '! grep -qi "grab" "$work/mate-activate.log" "$work/mate.log"'
  # mate's own child, the blank's copy
  mate_child() {
    for p in $(pgrep -u "$user" -x clocksaver); do
      [ "$(awk '{print $4}' "/proc/$p/stat" 2>/dev/null)" = "$mate_pid" ] && hack=$p
    done
    [ -n "$hack" ]
  }
  hack=
  wait_until 10 mate_child
  if [ -n "$hack" ]; then
    check "mate-screensaver runs it from XScreenSaver's folder" \
      test "$(readlink "/proc/$hack/exe")" = /usr/bin/clocksaver
    check "mate-screensaver starts it without XDG_RUNTIME_DIR" \
      eval '! grep -qz "^XDG_RUNTIME_DIR=" "/proc/$hack/environ"'
    wait_until 5 test -f "$runtime/clocksaver/clocksaver.in1"
    check "mate's blank: the lock in the user's runtime folder" test -f "$runtime/clocksaver/clocksaver.in1"
    [ -n "$preview" ] && check "the preview gave way to mate's blank and waits" \
      eval 'running "$preview" && ! holds_lock "$preview"'
    sleep 1
    shows_picture "mate's blank" "$work/mate.png" 400,100 700,50
    "${mate[@]}" clocksaver /C 2>"$work/mate-dialog.err" &
    dpid=$!
    if wait_end "$dpid" 5; then
      check "the session's /C ends at once while mate's blank runs" is "$code" 0
    else
      fail "the session's /C opens while mate's blank runs"
      kill "$dpid" 2>/dev/null
    fi
    "${mate[@]}" mate-screensaver-command --deactivate >/dev/null 2>&1
    check "mate-screensaver ends it" wait_gone "$hack" 5
    if [ -n "$preview" ]; then
      # mate's preferences start their preview once: it comes back by itself.
      check "the preview takes the lock again" wait_until 5 holds_lock "$preview"
      preview_window=$(tr '\0' '\n' <"/proc/$preview/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
      check "and shows the clocks again" wait_until 5 window_drawn "$preview_window" "$work/mate-preview.png"
    fi
  else
    fail "mate-screensaver did not start clocksaver: $(grep -i 'command\|exec' "$work/mate.log" | tail -3)"
  fi
  check "no runtime folder of Qt's left in /tmp" test ! -e "/tmp/runtime-$user"
  kill "$prefs" "$mate_pid" "$bus_pid" 2>/dev/null
  wait "$prefs" "$mate_pid" 2>/dev/null
  [ -n "$preview" ] && check "the preview ends with mate's preferences" wait_gone "$preview" 5
  check "and no lock is left" test ! -e "$runtime/clocksaver/clocksaver.in1"
  for p in $(pgrep -u "$user"); do kill "$p" 2>/dev/null; done
  [ -n "$made_runtime" ] && rm -rf "$runtime"
else
  echo "skipped: mate-screensaver (not installed)"
fi

# --- xsecurelock --------------------------------------------------------------------
# Its module shows the clocks in its windows, with no requests to a window
# manager; the user's password ends the lock and the clocks with it.
if command -v xsecurelock >/dev/null && command -v chpasswd >/dev/null; then
  password=Cs-$$-lock
  echo "$user:$password" | chpasswd
  # A prompt left alone closes after 2 s, and then xsecurelock resets its
  # saver (SIGUSR1): the clocks go on, the lock kept.
  "${as_user[@]}" XSECURELOCK_SAVER=saver_clocksaver XSECURELOCK_SAVER_RESET_ON_AUTH_CLOSE=1 \
    XSECURELOCK_AUTH_TIMEOUT=2 xsecurelock >"$work/xsecurelock.log" 2>&1 &
  xsl=$!
  if hack=$(hosted_saver); then
    pass "xsecurelock runs it in its window"
    sleep 1
    shows_picture xsecurelock "$work/xsecurelock.png" 400,100 700,50
    kill -USR1 "$hack"
    sleep 0.5
    check "SIGUSR1 leaves it running with its lock" eval 'running "$hack" && holds_lock "$hack"'
    xdotool key space
    sleep 4
    check "the prompt closed by itself, xsecurelock still locked" running "$xsl"
    check "xsecurelock's reset leaves it running with its lock" \
      eval 'running "$hack" && holds_lock "$hack"'
    shows_picture "xsecurelock after its reset" "$work/xsecurelock-reset.png" 400,100 700,50
    xdotool key space
    sleep 1
    xdotool type --delay 50 "$password"
    xdotool key Return
    if wait_end "$xsl" 10; then
      check "xsecurelock unlocks with the password" is "$code" 0
    else
      fail "xsecurelock still locked after the password"
      kill "$xsl" 2>/dev/null
    fi
    check "xsecurelock ends it" wait_gone "$hack" 5
  else
    fail "xsecurelock did not start clocksaver: $(tail -3 "$work/xsecurelock.log")"
    kill "$xsl" 2>/dev/null
  fi
  check "xsecurelock: no window-manager requests from the saver" \
    eval '! grep -q "_NET_WM_STATE" "$work/xsecurelock.log"'
  grep -q "_NET_WM_STATE" "$work/xsecurelock.log" && head -3 "$work/xsecurelock.log"
else
  echo "skipped: xsecurelock (not installed)"
fi

# --- Root's dialog ---------------------------------------------------------------
# Root can write /usr/bin, but what it left there every user would get, and
# the purge would leave: its lock and settings go to its own folders like
# anyone's (a home of the test's, not this machine's /root).
roothome=$work/root
mkdir -m 700 "$roothome"
root_while_open() {
  check "root's /C: no lock in /usr/bin while it runs" test -z "$(besides)"
  check "root's /C: the lock in root's folder" test -f "$roothome/.config/clocksaver/clocksaver.in1"
}
dialog_ok "root" ROOT root_while_open env -i HOME="$roothome" USER=root LOGNAME=root \
  PATH=/usr/bin:/bin DISPLAY="$DISPLAY" LANG=C.UTF-8 clocksaver /C
check "root's /C: saved in root's folder" \
  test "$(cat "$roothome/.config/clocksaver/clocksaver.in1.ini" 2>/dev/null)" = "$(printf 'ROOT\r\n0\r\n-1\r')"
check "root's /C: nothing written in /usr/bin" test -z "$(besides)"

# --- Purge -----------------------------------------------------------------------
apt-get -o DPkg::Lock::Timeout=600 purge -y -q clocksaver >"$work/purge.log" 2>&1 ||
  fail "apt-get purge: $(tail -3 "$work/purge.log")"
installed=0
check "the purge leaves nothing in /usr/bin" test -z "$(ls -d /usr/bin/clocksaver* 2>/dev/null)"

finish "package" "all checks passed"
