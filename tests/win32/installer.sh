#!/usr/bin/env bash
# The Windows installer under Wine, in a throwaway prefix of its own (it
# changes the user's screen-saver setting): silent installs, the installed
# .scr's display and dialog, by its long and its short name, silent
# uninstalls, each with another screen saver chosen before, none, or one
# chosen by the user in between, and one from a folder the user cannot
# write to; the entry under the installed programs, an install while the
# saver runs, one into another folder (the install moves), and one over an
# older install's settings beside the .scr. Without root's rights (see
# unprivileged.sh).
# Last, the installer's and the uninstaller's pages and boxes in the
# system's language.
#   installer.sh SETUP_EXE SHIPPED_SCR WINE_RUN PREFIX VERSION BOX_TEXT_EXE
# Ends with 77 (skipped) where there is no display or no xdotool.
set -uo pipefail
source "$(dirname "$0")/unprivileged.sh"
setup=$(realpath "$1") shipped=$(realpath "$2") run=$(realpath "$3") prefix=$4 version=$5 box=$(realpath "$6")
source "$(dirname "$0")/private-wine.sh"
private_prefix "$prefix"

desktop='HKCU\Control Panel\Desktop'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\clocksaver'
# A value from the registry; nothing (and 1) when it is not there.
reg_value() {
  "$run" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$(printf '%s' "$2" | sed 's/\./\\./g') *REG_[A-Z_]* *//p" | grep .
}
# set_value NAME VALUE: a text value of the desktop's settings; "" or "-"
# takes it away.
set_value() {
  if [ -n "$2" ] && [ "$2" != - ]; then
    "$run" reg add "$desktop" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1
  else
    "$run" reg delete "$desktop" /v "$1" /f >/dev/null 2>&1
  fi
}
# The uninstaller as it runs itself: a copy in the temporary folder, told
# the install folder with _?=. Started here, it is waited for to its real
# end (uninstall.exe alone returns at once, while its copy works on).
uninstall() {
  rm -rf "$work/un"
  mkdir "$work/un"
  cp "$dir/uninstall.exe" "$work/un/"
  "$run" "$work/un/uninstall.exe" /S "_?=$location"
  rc=$?
}

# The installed saver, run as the screen-saver host runs it.
run_installed() {
  local scr=$1 rc shot=$work/screen.png ini short
  # An installed program keeps its files in the user's folder, where an
  # uninstall leaves them.
  ini=$user_settings/clocksaver.in1.ini
  start "$scr" /S
  if opened Hauptwin "the installed .scr /S"; then
    sleep 1
    screenshot "$shot"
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
    check "a key ends it with 0" [ "$code" = 0 ]
  fi

  start "$scr" /c:1234
  if opened Bildschirmschoner-Einstellungen "the installed .scr /C"; then
    xdotool type --delay 30 "Wasserfall"
    xdotool key Return
    wait_end "$started" 10
    check "the installed .scr /C saves into %APPDATA%\\clocksaver on OK" \
      [ "$code" = 0 -a "$(head -1 "$ini" 2>/dev/null | tr -d '\r')" = Wasserfall ]
  fi

  # Started by its short name, as Windows may start a screen saver: the same
  # settings file, and no other file.
  short=$("$run" winepath -s "$installed" 2>/dev/null | tr -d '\r')
  check "the .scr has a short name ('$short')" [ -n "$short" -a "$short" != "$installed" ]
  start "$short" /c:1234
  if opened Bildschirmschoner-Einstellungen "the installed .scr /C by its short name"; then
    xdotool key ctrl+a
    xdotool type --delay 30 "Kurzname"
    xdotool key Return
    wait_end "$started" 10
    check "by its short name it saves into the same file" \
      [ "$code" = 0 -a "$(head -1 "$ini" 2>/dev/null | tr -d '\r')" = Kurzname ]
    check "and nothing beside it but itself ($(ls "$(dirname "$scr")" | tr '\n' ' '))" \
      [ "$(ls "$(dirname "$scr")" | tr '\n' ' ')" = "clocksaver.scr uninstall.exe " ]
    check "nor in the user's folder ($(ls "$user_settings" | tr '\n' ' '))" \
      [ "$(ls "$user_settings" | tr '\n' ' ')" = "clocksaver.in1.ini " ]
  fi
}

# The screen saver and whether it is on ("-": no such value) before the
# install | chosen by the user after it | both expected after the uninstall
# | where to install (empty: the default) | "read-only": the uninstall
# finds the folder closed to the user; "short-name", "upper-case",
# "other-drive": the setting names the installed .scr spelt otherwise (as
# Windows may keep it), which is still this saver.
notepad='C:\windows\system32\notepad.exe'
winver='C:\windows\system32\winver.exe'
cases=(
  "$notepad|0||$notepad|0||"
  "|-|||-||"
  "|0|$winver|$winver|1|C:\\Programme\\Uhr|"
  "$notepad|1||$notepad|1||read-only"
  "$winver|1||$winver|1||short-name"
  "$notepad|0||$notepad|0|C:\\Programme\\Uhr|upper-case"
  "|-|||-||other-drive"
)
local_appdata=$("$run" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
user_settings=$("$run" winepath -u "$("$run" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\clocksaver" 2>/dev/null | tr -d '\r')
round=0
for entry in "${cases[@]}"; do
  IFS='|' read -r before active_before between after active_after folder how <<<"$entry"
  round=$((round + 1))
  echo "--- before: '${before:-none}' ($active_before), in between: '${between:-nothing}'," \
    "installed in '${folder:-the default folder}' ${how}"
  set_value SCRNSAVE.EXE "$before"
  set_value ScreenSaveActive "$active_before"
  # The folder above the install folder: there afterwards only if it was
  # there before.
  target=${folder:-$local_appdata\Programs\clocksaver}
  parent=$("$run" winepath -u "${target%\\*}" 2>/dev/null | tr -d '\r')
  parent_was=no
  [ -d "$parent" ] && parent_was=yes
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

  # Settings in the user's own folder are the user's: the uninstall keeps
  # them, wherever the saver was installed.
  [ "$round" = 1 -o "$round" = 3 ] && run_installed "$dir/clocksaver.scr"

  [ -z "$between" ] || set_value SCRNSAVE.EXE "$between"
  spelt=
  case $how in
    short-name) spelt=$("$run" winepath -s "$installed" 2>/dev/null | tr -d '\r') ;;
    upper-case) spelt=${installed^^} ;;
    other-drive) spelt=Z:$(printf '%s' "$dir/clocksaver.scr" | tr / '\\') ;;
  esac
  if [ -n "$spelt" ]; then
    check "the setting spelt otherwise ('$spelt')" [ "$spelt" != "$installed" ]
    set_value SCRNSAVE.EXE "$spelt"
  fi
  if [ "$how" = read-only ]; then
    chmod 555 "$dir"
    if touch "$dir/probe" 2>/dev/null; then
      rm -f "$dir/probe"
      echo "this user may write into a folder without write permission: no read-only round"
    else
      uninstall
      check "an uninstall that cannot remove the files fails ($rc)" [ "$rc" != 0 ]
      check "and keeps the files" [ -f "$dir/clocksaver.scr" -a -f "$dir/uninstall.exe" ]
      check "and the registration" [ "$(reg_value "$uninstall_key" InstallLocation)" = "$location" ]
      check "and the screen saver" [ "$(reg_value "$desktop" SCRNSAVE.EXE)" = "$installed" ]
    fi
    chmod 755 "$dir"
  fi
  uninstall
  check "silent uninstall: exit 0 ($rc), the folder removed" [ "$rc" = 0 -a ! -e "$dir" ]
  parent_is=no
  [ -d "$parent" ] && parent_is=yes
  check "the folder above it there only if it was before ($parent_was, $parent_is)" [ "$parent_is" = "$parent_was" ]
  got=$(reg_value "$desktop" SCRNSAVE.EXE)
  check "SCRNSAVE.EXE afterwards: '${after:-none}'" [ "$got" = "$after" ]
  got=$(reg_value "$desktop" ScreenSaveActive)
  check "ScreenSaveActive afterwards: '${got:--}' (expected $active_after)" [ "${got:--}" = "$active_after" ]
  check "no longer listed" [ -z "$(reg_value "$uninstall_key" InstallLocation)" ]
  [ "$round" = 1 -o "$round" = 3 ] && check "the settings in %APPDATA%\\clocksaver stay" \
    [ "$(head -1 "$user_settings/clocksaver.in1.ini" 2>/dev/null | tr -d '\r')" = Kurzname ]
done

# install [FOLDER]: a silent install, into FOLDER if given; its exit code in
# $rc, the folder it names in $location and $dir.
install() {
  if [ -n "${1:-}" ]; then "$run" "$setup" /S "/D=$1"; else "$run" "$setup" /S; fi
  rc=$?
  location=$(reg_value "$uninstall_key" InstallLocation)
  dir=$("$run" winepath -u "$location" 2>/dev/null | tr -d '\r')
}

echo "--- the entry under the installed programs"
programs=$("$run" winepath -u "$local_appdata\Programs" 2>/dev/null | tr -d '\r')
programs_was=no
[ -d "$programs" ] && programs_was=yes
set_value SCRNSAVE.EXE "$notepad"
set_value ScreenSaveActive 0
install
check "silent install: exit 0" [ "$rc" = 0 ]
check "Publisher: the project's name" [ "$(reg_value "$uninstall_key" Publisher)" = clocksaver ]
# One version everywhere: the installer's name, its record, the program.
check "the installer is named for version $version ($(basename "$setup"))" \
  [ "$(basename "$setup")" = "clocksaver-$version-setup.exe" ]
check "DisplayVersion: $version" [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ]
said=$("$run" "$dir/clocksaver.scr" --version 2>/dev/null | tr -d '\r')
check "the installed .scr --version says 'clocksaver $version' ('$said')" [ "$said" = "clocksaver $version" ]
kb=$(( ($(stat -c %s "$dir/clocksaver.scr") + $(stat -c %s "$dir/uninstall.exe")) / 1024 ))
size=$(( $(reg_value "$uninstall_key" EstimatedSize) ))
check "EstimatedSize: the installed files' ${kb} KB ($size)" [ "$size" -ge "$((kb - 1))" -a "$size" -le "$((kb + 1))" ]

echo "--- a silent install again while the installed saver runs"
first=$dir
# A mark on the installed file shows whether it was replaced.
printf 'mark' >>"$first/clocksaver.scr"
start "$first/clocksaver.scr" /S
if opened Hauptwin "the installed .scr /S"; then
  saver=$started
  install 'C:\Andere'
  check "cannot replace the running .scr: the install fails ($rc)" [ "$rc" != 0 ]
  check "and keeps the installed file" [ "$(tail -c 4 "$first/clocksaver.scr")" = mark ]
  check "and its folder" [ "$dir" = "$first" -a -f "$first/uninstall.exe" ]
  check "and nothing made in the other folder" [ ! -e "$("$run" winepath -u 'C:\Andere' | tr -d '\r')" ]
  check "and the screen saver" [ "$(reg_value "$desktop" SCRNSAVE.EXE)" = "$location\clocksaver.scr" ]
  xdotool key x
  started=$saver
  wait_end "$started" 10
fi

echo "--- installed again into another folder: the install moves"
install 'C:\Andere'
check "silent install: exit 0 ($rc), into the new folder" [ "$rc" = 0 -a "$location" = 'C:\Andere' ]
check "the new .scr is the shipped one" cmp -s "$dir/clocksaver.scr" "$shipped"
check "the old folder is gone" [ ! -e "$first" ]
programs_is=no
[ -d "$programs" ] && programs_is=yes
check "the Programs folder there only if it was before ($programs_was, $programs_is)" \
  [ "$programs_is" = "$programs_was" ]
check "SCRNSAVE.EXE names the new one" [ "$(reg_value "$desktop" SCRNSAVE.EXE)" = 'C:\Andere\clocksaver.scr' ]
check "the saver from before the first install is kept" \
  [ "$(reg_value "$uninstall_key" PreviousScreenSaver)" = "$notepad" ]
uninstall
check "silent uninstall: exit 0 ($rc), the folder removed" [ "$rc" = 0 -a ! -e "$dir" ]
check "and the saver from before the first install back" [ "$(reg_value "$desktop" SCRNSAVE.EXE)" = "$notepad" ]
check "and switched off as it was" [ "$(reg_value "$desktop" ScreenSaveActive)" = 0 ]

echo "--- over an older install that kept its settings beside the .scr"
# (Wine quotes an argument with a space, and NSIS's /D= must not be quoted.)
install 'C:\Uhrwerk'
check "silent install: exit 0, into the folder asked for" [ "$rc" = 0 -a "$location" = 'C:\Uhrwerk' ]
printf 'Altbestand\r\n' >"$dir/clocksaver.in1.ini"
rm -f "$user_settings/clocksaver.in1.ini"
start "$dir/clocksaver.scr" /c:1234
if opened Bildschirmschoner-Einstellungen "the installed .scr /C"; then
  xdotool key Return
  wait_end "$started" 10
  check "the older file gives the starting values, the save goes to %APPDATA%\\clocksaver" \
    [ "$code" = 0 -a "$(head -1 "$user_settings/clocksaver.in1.ini" 2>/dev/null | tr -d '\r')" = Altbestand ]
  check "the older file is left as it was" [ "$(cat "$dir/clocksaver.in1.ini")" = $'Altbestand\r' ]
fi
uninstall
check "silent uninstall: exit 0 ($rc)" [ "$rc" = 0 -a ! -e "$dir/clocksaver.scr" ]
check "the older settings file stays" [ -f "$dir/clocksaver.in1.ini" ]
check "and the user's own" [ -f "$user_settings/clocksaver.in1.ini" ]

echo "--- the installer and the uninstaller speak the system's language"
install
check "silent install: exit 0" [ "$rc" = 0 ]
# The open dialog keeps the installed .scr from being replaced or removed.
start "$dir/clocksaver.scr" /c:1234
if opened Bildschirmschoner-Einstellungen "the installed .scr /C"; then
  dialog=$started
  # box_in WHAT: the box now over the window in front (box_text's lines).
  box_in() {
    local i
    for ((i = 0; i < 100; i++)); do
      shown=$("$run" "$box" 2>/dev/null | tr -d '\r') && [ -n "$shown" ] && return 0
      sleep 0.1
    done
    fail "$1: no message box"
    return 1
  }
  # in_front TITLE WHAT: the window so titled comes to the front.
  in_front() {
    wait_until 20 _has_focus "$1" && return 0
    fail "$2: no window '$1' in front ('$(xdotool getwindowfocus getwindowname 2>/dev/null)')"
    kill "$started" 2>/dev/null
    return 1
  }
  # names_buttons WHAT: the box's text names each of its buttons.
  names_buttons() {
    local text label all=ok
    text=$(sed -n 's/^text: //p' <<<"$shown")
    while read -r label; do
      label=${label//&/}
      [[ $text == *"$label"* ]] || all="no '$label'"
    done < <(sed -n 's/^button: //p' <<<"$shown")
    check "$1: the text names its buttons ($all): $(tr '\n' '|' <<<"$shown")" \
      [ "$all" = ok -a "$(grep -c '^button: ' <<<"$shown")" = 2 ]
  }
  # The system's language | the installer's title | the uninstaller's |
  # a word of the box that says the saver runs | "names": the box's text
  # names its buttons (Wine has no table of their labels for the
  # installer to read, which Windows has: on Wine only where its language
  # is the system's). (NSIS ends its windows'
  # titles with a blank. Under a locale the host lacks, Wine names its X
  # windows in another code page, where xdotool's search finds no "ü": the
  # title of the window in front is compared instead.)
  languages=(
    "de_DE.UTF-8|Installation von Zeit über Wasser|Deinstallation von Zeit über Wasser|läuft|names"
    "en_US.UTF-8|Zeit über Wasser Setup|Zeit über Wasser Uninstall|running|names"
    "fr_FR.UTF-8|Zeit über Wasser Setup|Zeit über Wasser Uninstall|running|"
  )
  for entry in "${languages[@]}"; do
    IFS='|' read -r lang setup_title uninstall_title runs names <<<"$entry"
    LC_ALL=$lang LANG=$lang start "$setup" 2>/dev/null
    if in_front "$setup_title " "$lang: the installer"; then
      xdotool key Return  # Install
      if box_in "$lang: installing over the running .scr"; then
        check "$lang: the box says why (the saver is $runs)" grep -q "^text: .*$runs" <<<"$shown"
        [ -z "$names" ] || names_buttons "$lang: installing"
        xdotool key Escape  # Cancel
      fi
      wait_end "$started" 10
      check "$lang: cancelled, the install ends with 2 ($code)" [ "$code" = 2 ]
    fi
    rm -rf "$work/un"
    mkdir "$work/un"
    cp "$dir/uninstall.exe" "$work/un/"
    LC_ALL=$lang LANG=$lang start "$work/un/uninstall.exe" "_?=$location" 2>/dev/null
    if in_front "$uninstall_title " "$lang: the uninstaller"; then
      xdotool key Return  # Uninstall
      if box_in "$lang: uninstalling the running .scr"; then
        check "$lang: the box says why (the saver is $runs)" grep -q "^text: .*$runs" <<<"$shown"
        [ -z "$names" ] || names_buttons "$lang: uninstalling"
        xdotool key Escape  # Cancel
      fi
      wait_end "$started" 10
      check "$lang: cancelled, the uninstall ends with 2 ($code) and keeps the .scr" \
        [ "$code" = 2 -a -f "$dir/clocksaver.scr" ]
    fi
  done
  kill "$dialog" 2>/dev/null
  wait_end "$dialog" 10
fi
uninstall
check "silent uninstall: exit 0 ($rc)" [ "$rc" = 0 -a ! -e "$dir/clocksaver.scr" ]

finish "installer"
