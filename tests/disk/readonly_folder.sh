#!/usr/bin/env bash
# The program in a folder it cannot write: the lock and the settings go to
# the user's own folders (XDG variables set, unset, or naming a folder not
# there; the lock's place follows neither), a settings file already beside
# the program is still the one used, a settings folder that cannot be
# written leaves the defaults while the lock can be made, a home that cannot
# be written and no runtime folder of the system's give one line and exit
# 1, and two users running it at once each have a lock of their own.
#   readonly_folder.sh path/to/clocksaver path/to/clocksaver-snapshot   (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
. "$here/../lib/screen.sh"
bin=$(realpath "$1")
snap=$(realpath "$2")
needs Xvfb xdotool import compare

work=$(mktemp -d)
ro=$work/bin
users=()
mounted=
pid=
cleanup() {
  stop "$pid"
  stop_xvfb
  [ -n "$mounted" ] && umount "$mounted"
  local u p
  for u in "${users[@]}"; do
    for p in $(pgrep -u "$u"); do kill -KILL "$p" 2>/dev/null; done
    userdel -r "$u" 2>/dev/null
  done
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir "$ro"
cp "$bin" "$ro/clocksaver"
# Read-only by its mark, which holds for root as well.
chmod 555 "$ro"
exe=$ro/clocksaver
start_xvfb 1024x768 || { echo "SKIP: Xvfb cannot start here"; exit 77; }

# The program with only the variables given (and DISPLAY); it execs, so
# that $! is the program itself.
with_env=(env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY")

# The paths --help names: "settings lock".
places() {
  "${with_env[@]}" "$@" "$exe" --help | sed -n 's/^  settings  //p; s/^  lock      \(.*\) (present.*/\1/p' |
    tr '\n' ' ' | sed 's/ $//'
}

# The lock's place for the user of uid $1 with the home $2: the system's
# runtime folder when it serves, else the home's config folder.
lock_of() {
  local runtime=/run/user/$1
  if [ -d "$runtime" ] && [ "$(stat -c '%u %a' "$runtime")" = "$1 700" ]; then
    echo "$runtime/clocksaver/clocksaver.in1"
  else
    echo "$2/.config/clocksaver/clocksaver.in1"
  fi
}
uid=$(id -u)

expect_places() {  # expect_places <case> <settings> <lock> env...
  local name=$1 want="$2 $3" got
  shift 3
  got=$(places "$@")
  [ "$got" = "$want" ] || fail "$name: --help names '$got', want '$want'"
}

# /S until the lock shows where expected, then a key; /C with OK, which
# must write the 15-byte defaults where expected. Nothing appears beside it.
display_and_dialog() {  # display_and_dialog <case> <settings> <lock> env...
  local name=$1 ini=$2 lock=$3 pid win rc
  shift 3
  "${with_env[@]}" "$@" "$exe" /S 2>"$work/err" &
  pid=$!
  if win=$(wait_window "$pid" 10); then
    [ -f "$lock" ] || fail "$name: /S holds no lock at $lock"
    [ "$(stat -c %a "${lock%/*}")" = 700 ] || fail "$name: the lock's folder is not private"
    xdotool windowfocus --sync "$win" key Escape
    ends_with "$pid" 0 "$name: /S ends with 0" 10
    [ ! -e "$lock" ] || fail "$name: /S left its lock"
    [ -d "${lock%/*}" ] && [ -z "$(ls -A "${lock%/*}")" ] && fail "$name: /S left an empty ${lock%/*}"
  else
    fail "$name: /S shows nothing: $(cat "$work/err")"
    kill -KILL "$pid" 2>/dev/null
  fi
  "${with_env[@]}" "$@" "$exe" /C 2>"$work/err" &
  pid=$!
  if win=$(wait_window "$pid" 10); then
    xdotool windowfocus --sync "$win" key Return
    ends_with "$pid" 0 "$name: /C ends with 0" 10
    [ "$(stat -c %s "$ini" 2>/dev/null)" = 15 ] || fail "$name: OK wrote no 15-byte $ini"
  else
    fail "$name: /C shows nothing: $(cat "$work/err")"
    kill -KILL "$pid" 2>/dev/null
  fi
  [ -z "$(ls "$ro" | grep -vx clocksaver)" ] || fail "$name: files beside the program: $(ls "$ro")"
  echo "$name: settings $ini, lock $lock"
}

mkdir -m 700 "$work/run"
lock=$(lock_of "$uid" "$work/home")
display_and_dialog "XDG variables set" "$work/cfg/clocksaver/clocksaver.in1.ini" "$lock" \
  HOME="$work/home" XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run"
expect_places "XDG variables set" "$work/cfg/clocksaver/clocksaver.in1.ini" "$lock" \
  HOME="$work/home" XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run"

display_and_dialog "XDG variables unset" "$work/home/.config/clocksaver/clocksaver.in1.ini" "$lock" \
  HOME="$work/home"

display_and_dialog "XDG variables naming folders not there" \
  "$work/new/cfg/clocksaver/clocksaver.in1.ini" "$lock" \
  HOME="$work/home" XDG_CONFIG_HOME="$work/new/cfg" XDG_RUNTIME_DIR="$work/gone"

# A settings file beside the program is still read from there: the caption
# on the screen is the one it holds.
chmod u+w "$ro"
printf 'BESIDE\r\n0\r\n-1\r\n' >"$ro/clocksaver.in1.ini"
chmod 555 "$ro"
expect_places "settings beside" "$ro/clocksaver.in1.ini" "$lock" \
  HOME="$work/home" XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run"
"${with_env[@]}" HOME="$work/home" XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run" "$exe" /S &
pid=$!
if win=$(wait_window "$pid" 10); then
  sleep 0.5
  screenshot "$work/screen.png"
  "$snap" --screen 1024x768 --settings "$ro/clocksaver.in1.ini" "$work/beside.png"
  "$snap" --screen 1024x768 --settings "$work/cfg/clocksaver/clocksaver.in1.ini" "$work/user.png"
  caption() { convert "$1" -crop 560x110+440+640 +repage "$2"; }   # the caption, no hands
  caption "$work/screen.png" "$work/c-screen.png"
  caption "$work/beside.png" "$work/c-beside.png"
  caption "$work/user.png" "$work/c-user.png"
  differ() { [ "$(compare -fuzz 2% -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
  differ "$work/c-beside.png" "$work/c-user.png" || fail "settings beside: the two captions look alike"
  differ "$work/c-screen.png" "$work/c-beside.png" && fail "settings beside: not the caption it holds"
  xdotool windowfocus --sync "$win" key Escape
  ends_with "$pid" 0 "settings beside: /S ends with 0" 10
else
  fail "settings beside: /S shows nothing"
  kill -KILL "$pid" 2>/dev/null
fi
chmod u+w "$ro"
rm "$ro/clocksaver.in1.ini"
chmod 555 "$ro"
echo "settings beside: read from beside the program"

# The folder is on a read-only mount: the system refuses, whatever the bits.
if [ "$(id -u)" -eq 0 ] && mkdir "$work/mnt" && mount --bind "$work/home" "$work/mnt" 2>/dev/null &&
  mount -o remount,bind,ro "$work/mnt" 2>/dev/null; then
  mounted=$work/mnt
  cp "$exe" "$work/home/clocksaver"   # under the mount it is read-only
  got=$("${with_env[@]}" HOME="$work/home" "$work/mnt/clocksaver" --help | sed -n 's/^  settings  //p')
  [ "$got" = "$work/home/.config/clocksaver/clocksaver.in1.ini" ] ||
    fail "read-only mount: settings at $got"
  umount "$mounted" && mounted=
  echo "read-only mount: settings in the user's folder"
else
  echo "read-only mount: skipped (needs root and bind mounts)"
fi

# A home or settings folder that cannot be written, but a lock that can be
# made: the clocks and the dialog on the defaults, nothing on stderr, and OK
# says the save failed. As root, the folders' marks bind only another user.
as=()
if [ "$(id -u)" -eq 0 ] && command -v useradd >/dev/null && command -v setpriv >/dev/null; then
  u=csro$$ro
  useradd -M -s /bin/sh "$u" && users+=("$u") && as=(setpriv --reuid="$u" --regid="$u" --init-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ "${#as[@]}" -gt 0 ]; then
  mkdir -m 700 "$work/rorun" "$work/uhome"
  mkdir -m 555 "$work/rohome"
  [ "${#as[@]}" -gt 0 ] && chown "$u:" "$work/rorun" "$work/uhome"
  # What the program said, less fontconfig's complaint that it cannot cache
  # a fonts folder newer than the system's cache (the system's state, not
  # ours: a font package can leave one so).
  said() { grep -v '^Fontconfig error: No writable cache directories$' "$work/err"; }
  read_only_case() {  # read_only_case <case> <lock> <saves: yes|no> env...
    local name=$1 lock=$2 saves=$3 pid win rc before=$failures
    shift 3
    "${as[@]}" "${with_env[@]}" "$@" "$exe" /S 2>"$work/err" &
    pid=$!
    if win=$(wait_window "$pid" 10); then
      [ -f "$lock" ] || fail "$name: /S holds no lock at $lock"
      xdotool windowfocus --sync "$win" key Escape
      ends_with "$pid" 0 "$name: /S ends with 0" 10
    else
      kill -KILL "$pid" 2>/dev/null
      wait "$pid"
      fail "$name: /S shows nothing, exit $?"
    fi
    [ -z "$(said)" ] || fail "$name: /S says: $(said)"
    [ "$saves" = no ] || { [ "$failures" = "$before" ] && echo "$name: /S runs, quietly"; return; }
    "${as[@]}" "${with_env[@]}" "$@" "$exe" /C 2>"$work/err" &
    pid=$!
    if win=$(wait_window "$pid" 10); then
      xdotool windowfocus --sync "$win" key Return
      wait_windows "$pid" 2 || fail "$name: OK shows no message"
      xdotool key Escape
      sleep 0.3
      win=$(windows_of "$pid" | head -1)
      [ -n "$win" ] && xdotool windowfocus --sync "$win" key Escape
      ends_with "$pid" 0 "$name: /C ends with 0" 10
    else
      kill -KILL "$pid" 2>/dev/null
      wait "$pid"
      fail "$name: /C shows nothing, exit $?"
    fi
    [ -z "$(said)" ] || fail "$name: /C says: $(said)"
    [ -z "$(find "$work/rohome" -mindepth 1)" ] || fail "$name: written: $(find "$work/rohome" -mindepth 1)"
    [ "$failures" = "$before" ] && echo "$name: /S runs, /C reports the failed save"
  }
  uuid=$("${as[@]}" id -u)
  read_only_case "read-only XDG_CONFIG_HOME" "$(lock_of "$uuid" "$work/uhome")" no \
    HOME="$work/uhome" XDG_CONFIG_HOME="$work/rohome" XDG_RUNTIME_DIR="$work/rorun"
  # Without a runtime folder Qt makes one in the temporary folder, and says
  # so when it cannot.
  read_only_case "no runtime folder to be had" "$(lock_of "$uuid" "$work/uhome")" yes \
    HOME="$work/uhome" TMPDIR="$work/rohome"
  # A home that cannot be written holds no lock: unless the system keeps a
  # runtime folder for the user, one line and exit 1, whatever
  # XDG_RUNTIME_DIR says (a copy started without it could not find it).
  lock=$(lock_of "$uuid" "$work/rohome")
  if [ "$lock" = "$work/rohome/.config/clocksaver/clocksaver.in1" ]; then
    "${as[@]}" "${with_env[@]}" HOME="$work/rohome" XDG_RUNTIME_DIR="$work/rorun" "$exe" /S 2>"$work/err" &
    ends_with "$!" 1 "read-only home: /S ends with 1"
    [ "$(said | wc -l)" = 1 ] && said | grep -q "cannot create folder $work/rohome/" ||
      fail "read-only home: not one line naming the folder: $(said)"
    [ -z "$(find "$work/rohome" "$work/rorun" -mindepth 1)" ] || fail "read-only home: made something"
  else
    read_only_case "read-only home" "$lock" no HOME="$work/rohome"
  fi
else
  echo "read-only home: skipped (root without useradd or setpriv)"
fi

# Two users at once, each with a lock of their own.
if [ "$(id -u)" -eq 0 ] && command -v useradd >/dev/null && command -v setpriv >/dev/null; then
  pids=() wins=()
  for n in 1 2; do
    u=csro$$u$n
    useradd -m -s /bin/sh "$u" || { fail "useradd $u"; break; }
    users+=("$u")
    h=$(getent passwd "$u" | cut -d: -f6)
    setpriv --reuid="$u" --regid="$u" --init-groups \
      env -i HOME="$h" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" "$exe" /S 2>"$work/err$n" &
    pids+=($!)
    if win=$(wait_window "${pids[-1]}" 10); then
      wins+=("$win")
      [ -f "$h/.config/clocksaver/clocksaver.in1" ] || fail "user $n: no lock in their folder"
    else
      fail "user $n: /S shows nothing while the other runs: $(cat "$work/err$n")"
    fi
  done
  for i in "${!wins[@]}"; do xdotool windowfocus --sync "${wins[$i]}" key Escape; done
  for p in "${pids[@]}"; do ends_with "$p" 0 "a user's display ends with 0" 10; done
  [ "${#wins[@]}" -eq 2 ] && echo "two users: both ran at once, each with a lock of their own"
else
  echo "two users: skipped (needs root)"
fi

finish "read-only folder" "all cases as expected"
