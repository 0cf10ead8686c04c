#!/usr/bin/env bash
# cmake --install into a folder of our choosing: the program runs from
# there with its lock and settings files beside it; where the lock cannot be
# made it says so in one line and ends with exit code 1.
#   install.sh path/to/cmake path/to/build-dir        (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
cmake=$1
build=$(realpath "$2")
needs Xvfb xdotool
prefix=$(mktemp -d)
pid=
trap 'stop "$pid"; stop_xvfb; rm -rf "$prefix"' EXIT
chmod 755 "$prefix"

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
exe=$prefix/bin/clocksaver
[ -x "$exe" ] || { echo "FAIL: no bin/clocksaver under the prefix"; exit 1; }
# What mate-screensaver, xfce4-screensaver and xsecurelock look for, under
# the prefix too; the module finds the program beside its own folder.
grep -qx 'Exec=clocksaver /S' "$prefix/share/applications/screensavers/clocksaver.desktop" ||
  fail "no desktop entry for screen-saver hosts under the prefix"
module=$prefix/libexec/xsecurelock/saver_clocksaver
[ -x "$module" ] || fail "no xsecurelock module under the prefix"
grep -q '"$(dirname "$0")/../../bin/clocksaver" /S' "$module" 2>/dev/null ||
  fail "the xsecurelock module does not start bin/clocksaver /S"
start_xvfb 1024x768 || { echo "SKIP: Xvfb cannot start here"; exit 77; }

# Runs from where it was installed, its files beside it.
cd /   # the current folder must not matter
"$exe" /S &
pid=$!
if win=$(wait_window "$pid" 10); then
  [ -f "$prefix/bin/clocksaver.in1" ] || fail "no lock file beside the installed program"
  xdotool windowfocus --sync "$win" key Escape
  ends_with "$pid" 0 "Escape ends the installed display with 0" 10
  [ ! -e "$prefix/bin/clocksaver.in1" ] || fail "lock file left"
else
  fail "the installed program shows no display"
  kill -KILL "$pid" 2>/dev/null
fi
"$exe" /C &
pid=$!
if win=$(wait_window "$pid" 10); then
  xdotool windowfocus --sync "$win" key Return
  ends_with "$pid" 0 "Return closes the installed dialog with 0" 10
  [ "$(stat -c %s "$prefix/bin/clocksaver.in1.ini" 2>/dev/null)" = 15 ] ||
    fail "OK did not write the 15-byte settings file beside the installed program"
else
  fail "the installed program shows no dialog"
  kill -KILL "$pid" 2>/dev/null
fi
echo "installed: runs from $prefix/bin with its files beside it"

# Where the lock cannot be made: one line on standard error, exit code 1, no
# window. (A folder it cannot write sends the files to the user's folders;
# tests/disk/readonly_folder.sh shows that.)
expect_lock_error() {  # expect_lock_error <case> <text> <program> [prefix command...]
  local name=$1 text=$2 program=$3
  shift 3
  "$@" "$program" /S 2>"$prefix/err" &
  local pid=$!
  ends_with "$pid" 1 "$name: ends with 1"
  [ "$(wc -l <"$prefix/err")" -eq 1 ] && grep -q "$text" "$prefix/err" ||
    fail "$name: not one line naming $text: $(cat "$prefix/err")"
  echo "$name: exit $code: $(cat "$prefix/err")"
}

mkdir "$prefix/bin/clocksaver.in1"
expect_lock_error "a folder named like the lock file" clocksaver.in1 "$exe"
# The reason is the system's, in the user's language: German on a German
# system (a German locale of our own, where one can be made).
mkdir "$prefix/locale"
if [ -f /usr/share/locale/de/LC_MESSAGES/libc.mo ] &&
  localedef -i de_DE -f UTF-8 "$prefix/locale/de_DE.UTF-8" >/dev/null 2>&1; then
  expect_lock_error "the same on a German system" "Ist ein Verzeichnis" "$exe" \
    env LOCPATH="$prefix/locale" LC_ALL=de_DE.UTF-8
else
  echo "no German locale can be made here: that case skipped"
fi
rmdir "$prefix/bin/clocksaver.in1"
# Nor anywhere else: the user's folder cannot be made either.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 555 "$prefix/bin"
  expect_lock_error "no folder of its own for the user" "cannot create folder /nonexistent/" "$exe" \
    env -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR HOME=/nonexistent/home \
    setpriv --reuid=65534 --regid=65534 --clear-groups
  chmod 755 "$prefix/bin"
fi

finish "install" "all cases as expected"
