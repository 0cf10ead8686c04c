#!/usr/bin/env bash
# The Windows installer under Wine, in a throwaway prefix of its own (it
# changes the user's screen-saver setting): silent installs, the installed
# .scr's display and dialog, silent uninstalls, each with another screen
# saver chosen before, none, or one chosen by the user in between.
#   installer.sh SETUP_EXE SHIPPED_SCR WINE_RUN PREFIX
# Ends with 77 (skipped) where there is no display or no xdotool.
set -uo pipefail
setup=$(realpath "$1") shipped=$(realpath "$2") run=$(realpath "$3") prefix=$4
source "$(dirname "$0")/private-wine.sh"
private_prefix "$prefix"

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

# The installed saver, run as the screen-saver host runs it.
run_installed() {
  local scr=$1 rc shot=$work/screen.png ini
  ini=$(dirname "$scr")/clocksaver.in1.ini
  start "$scr" /S
  if opened Hauptwin "the installed .scr /S"; then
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
    wait_end "$started" 10
    check "a key ends it with 0" [ "$rc" = 0 ]
  fi

  start "$scr" /c:1234
  if opened Bildschirmschoner-Einstellungen "the installed .scr /C"; then
    xdotool type --delay 30 "Wasserfall"
    xdotool key Return
    wait_end "$started" 10
    check "the installed .scr /C saves beside it on OK" \
      [ "$rc" = 0 -a "$(head -1 "$ini" 2>/dev/null | tr -d '\r')" = Wasserfall ]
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
  got=$(reg_value "$desktop" SCRNSAVE.EXE)
  check "SCRNSAVE.EXE names it ('$got')" [ "$got" = "$installed" ]
  check "the screen saver is switched on" [ "$(reg_value "$desktop" ScreenSaveActive)" = 1 ]

  [ "$round" = 1 ] && run_installed "$dir/clocksaver.scr"

  [ -z "$between" ] || set_saver "$between"
  "$run" "$dir/uninstall.exe" /S
  # The uninstaller runs on from a copy of itself in the temporary folder,
  # removes the folder and ends.
  for ((i = 0; i < 200; i++)); do [ -e "$dir" ] || break; sleep 0.1; done
  for ((j = 0; j < 100; j++)); do pgrep -f 'nsu[.A-Za-z0-9]*\.tmp' >/dev/null || break; sleep 0.1; done
  check "silent uninstall removes the folder" [ ! -e "$dir" ]
  got=$(reg_value "$desktop" SCRNSAVE.EXE)
  check "SCRNSAVE.EXE afterwards: '${after:-none}'" [ "$got" = "$after" ]
  [ -n "$after" ] || check "the screen saver is switched off" [ "$(reg_value "$desktop" ScreenSaveActive)" = 0 ]
  check "no longer listed" [ -z "$(reg_value "$uninstall_key" InstallLocation)" ]
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all installer checks passed"
