#!/usr/bin/env bash
# The .scr in a folder its user cannot write to, under Wine: the display and
# the dialog work, the lock and the settings go to %APPDATA%\clocksaver, and
# a settings file already beside the .scr is still the one used.
# Where the user's folder cannot be made either, a start that opens nothing
# says nothing, and one that would open something says why in a German box.
#   readonly.sh SCR WINE_RUN PREFIX BOX_TEXT_EXE
# Run without root's rights (see unprivileged.sh).
set -uo pipefail
source "$(dirname "$0")/unprivileged.sh"
scr=$(realpath "$1") run=$(realpath "$2") prefix=$3 box=$(realpath "$4")
source "$(dirname "$0")/private-wine.sh"
private_prefix "$prefix"
# The prefix of a second user, for the last check, made meanwhile.
another_prefix "$prefix-second-user"
second=${prefixes[-1]}

dir=$work/Nur.Lesen
mkdir "$dir"
cp "$scr" "$dir/clocksaver.scr"
chmod 555 "$dir"
if touch "$dir/probe" 2>/dev/null; then
  echo "this user may write into a folder without write permission: skipped"
  exit 77
fi
appdata=$("$run" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
user_dir=$("$run" winepath -u "$appdata\\clocksaver" 2>/dev/null | tr -d '\r')
lock=$user_dir/clocksaver.in1 ini=$user_dir/clocksaver.in1.ini beside=$dir/clocksaver.in1.ini
[ -n "$appdata" ] && [ -n "$user_dir" ] || { echo "FAIL: no %APPDATA%"; exit 1; }
nothing_beside() { [ "$(ls -A "$dir")" = clocksaver.scr ]; }

# Runs the display; in $white the white pixels of the caption's part of
# the screen, which grow with the caption's width.
show() {
  local shot=$work/screen.png rc sw sh ph top
  white=0
  start "$dir/clocksaver.scr" /S
  opened Hauptwin "$1: /S" || return
  check "$1: the lock in %APPDATA%\\clocksaver, none beside the .scr" [ -f "$lock" -a ! -e "$dir/clocksaver.in1" ]
  sleep 1
  screenshot "$shot"
  read -r sw sh < <(identify -format '%w %h' "$shot")
  ph=$(( (600 * sw + 400) / 800 )) top=$(( (sh - ph) / 2 ))
  # Picture pixels (300, 525) to (790, 595), where the caption stands.
  white=$(near "$shot" "$(( 490 * sw / 800 ))x$(( 70 * sw / 800 ))+$(( 300 * sw / 800 ))+$(( top + 525 * sw / 800 ))" '#ffffff')
  xdotool key x
  wait_end "$started" 10
  [ "$code" = 0 ] || cat "$work/out"
  check "$1: a key ends it with 0 ($code), lock gone" [ "$code" = 0 -a ! -e "$lock" ]
}

# The screen-saver settings start the chosen saver with "/p HWND", and the
# file's "Configure" with no argument: neither opens anything, so neither
# makes a folder, takes the lock or says a word, also where the user's
# folder cannot be made.
quiet_starts() {
  local args
  for args in "/p 1234" "/P 1234" ""; do
    # shellcheck disable=SC2086
    start "$dir/clocksaver.scr" $args
    wait_end "$started" 10
    check "$1: '$args' ends with 0 ($code), saying nothing ($(head -c 200 "$work/out"))" \
      [ "$code" = 0 -a ! -s "$work/out" ]
    check "$1: '$args' leaves no %APPDATA%\\clocksaver" [ ! -e "$user_dir" ]
  done
}
quiet_starts "%APPDATA% writable"
roaming=$(dirname "$user_dir")
chmod 555 "$roaming"
quiet_starts "%APPDATA% closed"
# Started without a standard error, as Windows starts it, it says why in a
# box: German, as the dialog, around the system's reason in the system's
# language.
for entry in "de_DE.UTF-8|Zugriff verweigert" "en_US.UTF-8|Access denied"; do
  IFS='|' read -r lang reason <<<"$entry"
  LC_ALL=$lang LANG=$lang "$run" "$dir/clocksaver.scr" /S >/dev/null 2>&- &
  started=$!
  shown=
  for ((i = 0; i < 100; i++)); do
    shown=$("$run" "$box" 2>/dev/null | tr -d '\r') && [ -n "$shown" ] && break
    sleep 0.1
  done
  check "$lang: the box is titled 'Zeit über Wasser' ($(tr '\n' '|' <<<"$shown"))" \
    grep -qx 'title: Zeit über Wasser' <<<"$shown"
  check "$lang: it says in German that the folder cannot be made, and why" \
    grep -qx "text: Der Ordner .*clocksaver kann nicht angelegt werden: $reason" <<<"$shown"
  xdotool key Return
  wait_end "$started" 10
  [ "$code" = timeout ] && kill "$started"
  check "$lang: then it ends with 1 ($code), leaving no folder" [ "$code" = 1 -a ! -e "$user_dir" ]
done 2>/dev/null
chmod 755 "$roaming"

show "no settings anywhere"
plain=$white
check "the folder %APPDATA%\\clocksaver, made for the lock, is gone with it" [ ! -e "$user_dir" ]

start "$dir/clocksaver.scr" /c:1234
if opened Bildschirmschoner-Einstellungen /C; then
  xdotool type --delay 30 "MMMMMMMM"
  xdotool key Return
  wait_end "$started" 10
  check "/C saves into %APPDATA%\\clocksaver on OK, nothing beside the .scr" \
    eval '[ "$code" = 0 ] && [ "$(head -1 "$ini" 2>/dev/null | tr -d "\r")" = MMMMMMMM ] && nothing_beside'
fi

show "settings in %APPDATA%"
check "the display shows the caption saved there ($white white pixels, $plain with the default)" \
  [ "$white" -gt $(( plain * 5 / 4 )) ]

# A settings file beside the .scr, put there before the folder was closed.
chmod u+w "$dir"
printf 'I\r\n0\r\n-1\r\n' >"$beside"
chmod 555 "$dir"
saved=$(od -An -tx1 "$ini")
show "settings beside the .scr too"
check "the display shows the caption of the file beside it ($white white pixels)" \
  [ "$white" -lt $(( plain * 3 / 4 )) ]

# Saving goes to that file as well; in a folder that refuses writing it
# fails, the dialog says so and stays open, and neither file changes.
start "$dir/clocksaver.scr" /C
if opened Bildschirmschoner-Einstellungen "/C with the file beside"; then
  xdotool key Return
  for ((i = 0; i < 50; i++)); do
    [ "$(xdotool search --onlyvisible --name '^Bildschirmschoner-Einstellungen$' 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.1
  done
  check "OK with the file beside in a closed folder: an error message over the dialog" [ "$i" -lt 50 ]
  check "neither settings file changed" \
    eval '[ "$(od -An -tx1 "$ini")" = "$saved" ] && [ "$(od -An -tx1 "$beside")" = "$(printf "I\r\n0\r\n-1\r\n" | od -An -tx1)" ]'
  xdotool key Return
  sleep 0.5
  xdotool key Escape
  wait_end "$started" 10
  check "the dialog then closes with 0 ($code)" [ "$code" = 0 ]
fi

# A second user (under Wine, a prefix is one user's profile) starts the same
# .scr while the first one's runs: each has a lock of its own, and both run.
prefix_made
lock2=$(WINEPREFIX=$second "$run" winepath -u \
  "$(WINEPREFIX=$second "$run" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\clocksaver\clocksaver.in1" |
  tr -d '\r')
start "$dir/clocksaver.scr" /S
one=$started
if opened Hauptwin "the first user's /S"; then
  WINEPREFIX=$second start "$dir/clocksaver.scr" /S
  two=$started
  for ((i = 0; i < 150; i++)); do
    [ "$(xdotool search --onlyvisible --name '^Hauptwin$' 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.1
  done
  check "a second user's copy shows beside the first one's, each with its own lock" \
    eval '[ "$i" -lt 150 ] && running "$one" && running "$two" && [ -f "$lock" ] && [ -f "$lock2" ] && [ "$lock" != "$lock2" ]'
  # A key ends the one with the keyboard, a move of the mouse the other,
  # which is then under it.
  alive() { local n=0 p; for p in "$one" "$two"; do running "$p" && n=$((n + 1)); done; echo $n; }
  xdotool key x
  for ((i = 0; i < 50; i++)); do [ "$(alive)" -lt 2 ] && break; sleep 0.1; done
  for ((i = 0; i < 5; i++)); do
    sleep 1
    [ "$(alive)" -gt 0 ] || break
    xdotool mousemove $((400 + 20 * i)) 400; sleep 0.2; xdotool mousemove_relative 9 9
  done
  wait_end "$one" 10
  ends=$code
  wait_end "$two" 10
  check "both end with 0 ($ends, $code)" [ "$ends" = 0 -a "$code" = 0 ]
fi

finish "Windows read-only folder"
