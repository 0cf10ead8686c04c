#!/usr/bin/env bash
# The Windows installer under Wine, in a throwaway prefix of its own (it
# changes the user's screen-saver setting): silent installs, the installed
# .scr's display and dialog, silent uninstalls, each with another screen
# saver chosen before, none, or one chosen by the user in between.
#   installer.sh SETUP_EXE SHIPPED_SCR WINE_RUN PREFIX
# Ends with 77 (skipped) where there is no display or no xdotool.
set -uo pipefail
setup=$(realpath "$1") shipped=$(realpath "$2") run=$(realpath "$3") prefix=$4
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
for tool in xdotool convert; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
source "$here/../lib/xvfb.sh"

rm -rf "$prefix"
mkdir -p "$prefix"
prefix=$(realpath "$prefix")
export WINEPREFIX=$prefix
work=$(mktemp -d "${TMPDIR:-/tmp}/clocksaver-installer.XXXXXX")
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$work" "$prefix"
}
trap cleanup EXIT
bash "$here/../../tools/wine-prefix.sh" "$prefix" >/dev/null 2>&1 </dev/null ||
  { echo "FAIL: no Wine prefix"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

desktop='HKCU\Control Panel\Desktop'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\clocksaver'
# A value from the registry; nothing (and 1) when it is not there.
reg_value() {
  "$run" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$(printf '%s' "$2" | sed 's/\./\\./g') *REG_[A-Z_]* *//p" | grep .
}
set_saver() {
  if [ -n "$1" ]; then
    "$run" reg add "$desktop" /v SCRNSAVE.EXE /t REG_SZ /d "$1" /f >/dev/null 2>&1
  else
    "$run" reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null 2>&1
  fi
}
# Runs a Windows program in the background, its pid in $started; wait_end
# PID SECONDS gives its exit code, or "timeout".
start() {
  "$run" "$@" >"$work/out" 2>&1 &
  started=$!
}
wait_end() {
  timeout "$2" tail --pid="$1" -f /dev/null 2>/dev/null || { echo timeout; return; }
  wait "$1"
  echo $?
}
focused() {
  local i
  wait_for_window "^$1\$" 15 >/dev/null || return 1
  for ((i = 0; i < 50; i++)); do
    [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Pixels near a colour in a part of a screenshot: near FILE GEOMETRY COLOUR.
near() {
  convert "$1" -crop "$2" +repage -fuzz 12% -fill black +opaque "$3" -fill white -opaque "$3" \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}

# The installed saver, run as the screen-saver host runs it.
run_installed() {
  local scr=$1 dir ini rc shot=$work/screen.png
  dir=$(dirname "$scr") ini=$(dirname "$scr")/clocksaver.in1.ini
  start "$scr" /S
  if focused Hauptwin; then
    sleep 1
    import -window root "$shot" 2>/dev/null
    [ -n "${E2E_SHOTS:-}" ] && cp "$shot" "$E2E_SHOTS/win-installed.png"
    read -r sw sh < <(identify -format '%w %h' "$shot")
    local yellow lit
    yellow=$(near "$shot" "$((sw / 4))x${sh}+0+0" '#ffff00')
    lit=$(convert "$shot" -crop "$((sw / 2))x$((sh / 3))+$((sw / 2))+$((sh / 3))" +repage \
      -colorspace gray -format '%[fx:int(100*mean)]' info:)
    [ "$yellow" -gt 80 ] && [ "$lit" -gt 5 ] &&
      pass "the installed .scr /S shows the picture ($lit % grey) with hands ($yellow yellow pixels)" ||
      fail "installed /S: $yellow yellow pixels, $lit % grey"
    xdotool key x
    rc=$(wait_end "$started" 10)
    check "a key ends it with 0" [ "$rc" = 0 ]
  else
    fail "the installed .scr /S opened no focused window"
    kill "$started" 2>/dev/null
  fi

  start "$scr" /c:1234
  if focused Bildschirmschoner-Einstellungen; then
    xdotool type --delay 30 "Wasserfall"
    xdotool key Return
    rc=$(wait_end "$started" 10)
    check "the installed .scr /C saves beside it on OK" \
      [ "$rc" = 0 -a "$(head -1 "$ini" 2>/dev/null | tr -d '\r')" = Wasserfall ]
  else
    fail "the installed .scr /C opened no focused dialog"
    kill "$started" 2>/dev/null
  fi
}

# The screen saver before the install | chosen by the user after it |
# expected after the uninstall | where to install (empty: the default).
notepad='C:\windows\system32\notepad.exe'
winver='C:\windows\system32\winver.exe'
cases=(
  "$notepad||$notepad|"
  "|||"
  "|$winver|$winver|C:\\Programme\\Uhr"
)
round=0
for entry in "${cases[@]}"; do
  IFS='|' read -r before between after folder <<<"$entry"
  round=$((round + 1))
  echo "--- before: '${before:-none}', in between: '${between:-nothing}', installed in '${folder:-the default folder}'"
  set_saver "$before"
  if [ -n "$folder" ]; then "$run" "$setup" /S "/D=$folder"; else "$run" "$setup" /S; fi
  rc=$?
  location=$(reg_value "$uninstall_key" InstallLocation)
  installed=$location'\clocksaver.scr'
  check "silent install: exit 0, listed under the installed programs" [ "$rc" = 0 -a -n "$location" ]
  [ -z "$folder" ] || check "into the folder asked for" [ "$location" = "$folder" ]
  case $location in *'\AppData\Local\Programs\clocksaver' | "$folder") ;; *) fail "installed in $location" ;; esac
  dir=$("$run" winepath -u "$location" 2>/dev/null | tr -d '\r')
  if [ -z "$location" ] || [ ! -f "$dir/clocksaver.scr" ] || [ ! -f "$dir/uninstall.exe" ]; then
    fail "no .scr and uninstaller in '$dir'"
    continue
  fi
  check "the installed .scr is the shipped one" cmp -s "$dir/clocksaver.scr" "$shipped"
  check "SCRNSAVE.EXE names it" [ "$(reg_value "$desktop" SCRNSAVE.EXE)" = "$installed" ]
  check "the screen saver is switched on" [ "$(reg_value "$desktop" ScreenSaveActive)" = 1 ]

  [ "$round" = 1 ] && run_installed "$dir/clocksaver.scr"

  [ -z "$between" ] || set_saver "$between"
  "$run" "$dir/uninstall.exe" /S
  # The uninstaller runs on from a copy of itself and removes the folder.
  for ((i = 0; i < 200; i++)); do [ -e "$dir" ] || break; sleep 0.1; done
  check "silent uninstall removes the folder" [ ! -e "$dir" ]
  got=$(reg_value "$desktop" SCRNSAVE.EXE)
  check "SCRNSAVE.EXE afterwards: '${after:-none}'" [ "$got" = "$after" ]
  [ -n "$after" ] || check "the screen saver is switched off" [ "$(reg_value "$desktop" ScreenSaveActive)" = 0 ]
  check "no longer listed" [ -z "$(reg_value "$uninstall_key" InstallLocation)" ]
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all installer checks passed"
