#!/usr/bin/env bash
# An installed folder is never a portable one, under Wine. Two users (two
# prefixes) share D:; the first installs to D:\Uhr. The second, who has no
# install record, runs D:\Uhr\clocksaver.scr and saves: the file goes to the
# second user's %APPDATA%\clocksaver, nothing beside the shared .scr, and
# the first user's uninstall takes the folder away. The first user's copy
# reached by another name (Z:\...) is the installed one: its dialog does not
# open beside the D: copy's; and a folder of installs (%LOCALAPPDATA%\Programs)
# reached by its Z: name is one all the same, by its identity. Without root's rights (see unprivileged.sh).
#   installed_folder.sh SETUP_EXE WINE_RUN PREFIX
# Ends with 77 (skipped) where there is no display or no xdotool.
set -uo pipefail
source "$(dirname "$0")/unprivileged.sh"
setup=$(realpath "$1") run=$(realpath "$2") prefix=$3
source "$(dirname "$0")/private-wine.sh"
private_prefix "$prefix"
first=$WINEPREFIX
another_prefix "$prefix-second-user"
second=${prefixes[-1]}

shared=$work/shared
mkdir "$shared"
ln -s "$shared" "$first/dosdevices/d:"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\clocksaver'
appdata_of() {  # appdata_of PREFIX: that user's %APPDATA%\clocksaver, as a Unix path
  WINEPREFIX=$1 "$run" winepath -u \
    "$(WINEPREFIX=$1 "$run" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\clocksaver" 2>/dev/null |
    tr -d '\r'
}
dialogs() { xdotool search --onlyvisible --name '^Bildschirmschoner-Einstellungen$' 2>/dev/null | wc -l; }

"$run" "$setup" /S '/D=D:\Uhr'
check "the first user installs to D:\\Uhr" [ "$?" = 0 -a -f "$shared/Uhr/clocksaver.scr" -a -f "$shared/Uhr/uninstall.exe" ]
uhr=$shared/Uhr
only_installed() { [ "$(ls -A "$uhr" | sort | tr '\n' ' ')" = "clocksaver.scr uninstall.exe " ]; }

prefix_made
ln -s "$shared" "$second/dosdevices/d:"
check "the second user has no install record" \
  eval '! WINEPREFIX=$second "$run" reg query "$uninstall_key" >/dev/null 2>&1'
second_settings=$(appdata_of "$second")/clocksaver.in1.ini
WINEPREFIX=$second start 'D:\Uhr\clocksaver.scr' /C
if opened Bildschirmschoner-Einstellungen "the second user's /C"; then
  check "its lock is in the second user's %APPDATA%, none beside the shared .scr" \
    eval '[ -f "$(appdata_of "$second")/clocksaver.in1" ] && only_installed'
  xdotool type --delay 30 "Zweiter"
  xdotool key Return
  wait_end "$started" 10
  check "OK saves in the second user's %APPDATA%\\clocksaver ($code)" \
    [ "$code" = 0 -a "$(head -1 "$second_settings" 2>/dev/null | tr -d '\r')" = Zweiter ]
  check "and nothing beside the shared .scr: $(ls -A "$uhr" | tr '\n' ' ')" only_installed
fi

# The first user's installed copy by its D: name and by its Z: name: one
# lock, so the second dialog does not open.
start 'D:\Uhr\clocksaver.scr' /C
if opened Bildschirmschoner-Einstellungen "the first user's /C"; then
  d_copy=$started
  zname="Z:$(printf '%s' "$uhr/clocksaver.scr" | tr / '\\')"
  start "$zname" /C
  wait_end "$started" 10
  sleep 0.5
  check "the same copy as $zname ends at once ($code), no second dialog ($(dialogs))" \
    [ "$code" = 0 -a "$(dialogs)" = 1 ]
  check "and leaves nothing beside the .scr" only_installed
  started=$d_copy
  xdotool key Escape
  wait_end "$started" 10
fi

# A copy nobody installed, in %LOCALAPPDATA%\Programs (a folder of
# installs), started by its Z: name: the same folder by its identity, so
# its settings go to %APPDATA%, not beside it.
programs=$("$run" winepath -u "$("$run" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')\Programs" 2>/dev/null |
  tr -d '\r')
mkdir -p "$programs/Andere"
cp "$uhr/clocksaver.scr" "$programs/Andere/"
first_settings=$(appdata_of "$first")/clocksaver.in1.ini
rm -f "$first_settings"
start "Z:$(printf '%s' "$programs/Andere/clocksaver.scr" | tr / '\\')" /C
if opened Bildschirmschoner-Einstellungen "the copy in Programs by its Z: name"; then
  xdotool type --delay 30 "Zett"
  xdotool key Return
  wait_end "$started" 10
  check "by its Z: name in Programs it saves in %APPDATA% ($code), nothing beside it" \
    eval '[ "$code" = 0 ] && [ "$(head -1 "$first_settings" 2>/dev/null | tr -d "\r")" = Zett ] &&
      [ "$(ls -A "$programs/Andere")" = clocksaver.scr ]'
fi
rm -rf "$programs/Andere"

# The uninstaller as it runs itself: a copy in the temporary folder, told
# the install folder with _?=, waited for to its real end.
mkdir "$work/un"
cp "$uhr/uninstall.exe" "$work/un/"
"$run" "$work/un/uninstall.exe" /S '_?=D:\Uhr'
check "the first user's uninstall ($?) takes D:\\Uhr away" [ ! -e "$uhr" ]
check "and the second user's settings stay theirs" \
  [ "$(head -1 "$second_settings" 2>/dev/null | tr -d '\r')" = Zweiter ]

finish "Windows installed folder"
