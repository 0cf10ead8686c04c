#!/usr/bin/env bash
# cmake --install into a user's ~/.local, run by that user (nobody, when
# root runs the test): the installed copy keeps its settings in
# ~/.config/clocksaver/ and its lock in the one runtime place, as the
# package's copy does, and leaves nothing in bin/; the same program copied to
# a folder of its own keeps both beside itself. Where the lock cannot be made
# it says so in one line and ends with exit code 1.
#   install.sh path/to/cmake path/to/build-dir        (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
cmake=$1
build=$(realpath "$2")
needs Xvfb xdotool
work=$(mktemp -d)
pid=
trap 'stop "$pid"; stop_xvfb; rm -rf "$work"' EXIT
chmod 755 "$work"
home=$work/home
prefix=$home/.local
mkdir -p "$prefix"

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
exe=$prefix/bin/clocksaver
[ -x "$exe" ] || { echo "FAIL: no bin/clocksaver under the prefix"; exit 1; }
[ -f "$prefix/share/clocksaver/installed" ] || fail "no share/clocksaver/installed under the prefix"
# What mate-screensaver, xfce4-screensaver and xsecurelock look for, under
# the prefix too; the module finds the program beside its own folder.
grep -q '^Exec=.*clocksaver /S' "$prefix/share/applications/screensavers/clocksaver.desktop" ||
  fail "no desktop entry for screen-saver hosts under the prefix"
module=$prefix/libexec/xsecurelock/saver_clocksaver
[ -x "$module" ] || fail "no xsecurelock module under the prefix"
grep -q '"$(dirname "$0")/../../bin/clocksaver" /S' "$module" 2>/dev/null ||
  fail "the xsecurelock module does not start bin/clocksaver /S"

# The user who installed it runs it: root runs the test as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: no setpriv to run as a normal user"; exit 77; }
  chown -R 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
uid=$("${as_user[@]}" id -u)
user_env=(env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8)
# The lock's place: the system's runtime folder when it serves, else HOME's.
runtime=/run/user/$uid
if [ -d "$runtime" ] && [ "$(stat -c '%u %a' "$runtime")" = "$uid 700" ]; then
  lockdir=$runtime/clocksaver
else
  lockdir=$home/.config/clocksaver
fi
run() { exec "${as_user[@]}" "${user_env[@]}" DISPLAY="$DISPLAY" "$@"; }
# What --help names: "settings" or "lock".
named() { run "${@:2}" --help | sed -n "s/^  $1 *\([^ ]*\).*/\1/p"; }
bin_holds() { ls -A "$prefix/bin"; }
start_xvfb 1024x768 || { echo "SKIP: Xvfb cannot start here"; exit 77; }

check "--help names the user's settings file" \
  is "$(named settings "$exe")" "$home/.config/clocksaver/clocksaver.in1.ini"
check "--help names the lock in the runtime place" is "$(named lock "$exe")" "$lockdir/clocksaver.in1"
check "XScreenSaver's link reaches the installed copy" \
  is "$(named lock "$prefix/libexec/xscreensaver/clocksaver")" "$lockdir/clocksaver.in1"
# The session's XDG_CONFIG_HOME moves the settings, never the lock.
check "XDG_CONFIG_HOME moves the settings" \
  is "$(named settings env XDG_CONFIG_HOME="$home/cfg" "$exe")" "$home/cfg/clocksaver/clocksaver.in1.ini"
check "XDG_CONFIG_HOME and XDG_RUNTIME_DIR leave the lock where it is" \
  is "$(named lock env XDG_CONFIG_HOME="$home/cfg" XDG_RUNTIME_DIR="$home" "$exe")" "$lockdir/clocksaver.in1"

cd /   # the current folder must not matter
run "$exe" /S &
pid=$!
if win=$(wait_window "$pid" 10); then
  [ -f "$lockdir/clocksaver.in1" ] || fail "no lock file in $lockdir"
  check "nothing in bin/ while the display runs" is "$(bin_holds)" clocksaver
  xdotool windowfocus --sync "$win" key Escape
  ends_with "$pid" 0 "Escape ends the installed display with 0" 10
  [ ! -e "$lockdir/clocksaver.in1" ] || fail "lock file left"
  [ ! -e "$home/.config" ] && [ ! -e "$runtime/clocksaver" ] ||
    fail "the display left a folder: $(find "$home/.config" "$runtime/clocksaver" 2>/dev/null)"
else
  fail "the installed program shows no display"
  kill -KILL "$pid" 2>/dev/null
fi
run "$exe" /C &
pid=$!
if win=$(wait_window "$pid" 10); then
  xdotool windowfocus --sync "$win" key Return
  ends_with "$pid" 0 "Return closes the installed dialog with 0" 10
  check "OK wrote the 15-byte settings file in ~/.config/clocksaver/" \
    is "$(stat -c %s "$home/.config/clocksaver/clocksaver.in1.ini" 2>/dev/null)" 15
  check "nothing beside the installed program" is "$(bin_holds)" clocksaver
else
  fail "the installed program shows no dialog"
  kill -KILL "$pid" 2>/dev/null
fi

# Where the lock cannot be made: one line on standard error, exit code 1, no
# window.
expect_lock_error() {  # expect_lock_error <case> <text> [command prefix...]
  local name=$1 text=$2
  shift 2
  run "$@" "$exe" /S 2>"$work/err" &
  local pid=$!
  ends_with "$pid" 1 "$name: ends with 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "$text" "$work/err" ||
    fail "$name: not one line naming $text: $(cat "$work/err")"
  echo "$name: exit $code: $(cat "$work/err")"
}
if [ "$lockdir" = "$home/.config/clocksaver" ]; then
  "${as_user[@]}" mkdir -p "$lockdir/clocksaver.in1"
  expect_lock_error "a folder named like the lock file" clocksaver.in1
  # The reason is the system's, in the user's language: German on a German
  # system (a German locale of our own, where one can be made).
  mkdir "$work/locale"
  if [ -f /usr/share/locale/de/LC_MESSAGES/libc.mo ] &&
    localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" >/dev/null 2>&1; then
    expect_lock_error "the same on a German system" "Ist ein Verzeichnis" \
      env LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8
  else
    echo "no German locale can be made here: that case skipped"
  fi
  rmdir "$lockdir/clocksaver.in1"
  # Nor anywhere else: the user's folder cannot be made either.
  if [ -n "${as_user[*]}" ]; then
    expect_lock_error "no folder of its own for the user" "cannot create folder /nonexistent/" \
      env HOME=/nonexistent/home
  fi
fi

# Uninstalled by its manifest: no settings or lock left in bin/.
xargs rm -f <"$build/install_manifest.txt"
check "the manifest's removal leaves bin/ empty" is "$(bin_holds)" ""

# A copy nobody installed, in a folder of its own: its files beside it.
portable=$home/portable
"${as_user[@]}" mkdir "$portable"
cp "$build/src/qt/clocksaver" "$portable/"
check "a folder of its own keeps the settings beside" \
  is "$(named settings "$portable/clocksaver")" "$portable/clocksaver.in1.ini"
check "and the lock" is "$(named lock "$portable/clocksaver")" "$portable/clocksaver.in1"

finish "install" "all cases as expected"
