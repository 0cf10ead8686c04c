#!/usr/bin/env bash
# The platform's display and dialog tests, and the real .scr, in a Wine
# prefix of its own whose system differs from the usual one:
#   DPI-dpi                scaling of DPI pixels per inch (LogPixels; 120 is
#                          125 %, 192 is 200 %): the display covers the
#                          screen in real pixels, the dialog scales with
#                          the DPI and every label fits
#   without-ms-sans-serif  the form's font missing: the dialog takes the
#                          system's dialog font, and its labels still fit
#   system-variant.sh KIND DISPLAY_TEST_EXE DIALOG_TEST_EXE SCR WINE_RUN PREFIX
# Ends with 77 (skipped) where there is no display or no xdotool.
set -uo pipefail
kind=$1 display_tests=$(realpath "$2") dialog_tests=$(realpath "$3") scr=$(realpath "$4")
run=$(realpath "$5") prefix=$6
source "$(dirname "$0")/private-wine.sh"
private_prefix "$prefix"
case $kind in
  *-dpi) "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${kind%-dpi}" /f >/dev/null 2>&1 ;;
  without-ms-sans-serif) rm -f "$WINEPREFIX"/drive_c/windows/Fonts/sserif*.fon "$WINEPREFIX"/drive_c/windows/Fonts/ms_sans_serif.ttf ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
# Both hold for what a new server starts.
wineserver -k >/dev/null 2>&1
bash "$wine_tests/../../tools/wine-prefix.sh" "$WINEPREFIX" >/dev/null 2>&1 </dev/null

"$run" "$display_tests" --gtest_filter='DisplayTest.*' --gtest_brief=1 >"$work/tests" 2>&1
check "the platform's display tests" [ $? = 0 ]
"$run" "$dialog_tests" --gtest_brief=1 >>"$work/tests" 2>&1
check "the platform's dialog tests" [ $? = 0 ]
grep -v '^\[ *\(RUN\|OK\) ' "$work/tests" | grep -v '^$' | head -60

case $kind in *-dpi)
  dpi=${kind%-dpi}
  read -r sw sh < <(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
  size_of() { xwininfo -id "$(xdotool search --name "^$1\$" | head -1)" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'; }
  start "$scr" /S
  if opened Hauptwin "the .scr /S at $dpi DPI"; then
    read -r w h < <(size_of Hauptwin)
    check "the display covers the screen in real pixels (${w}x$h of ${sw}x$sh)" [ "$w" = "$sw" -a "$h" = "$sh" ]
    xdotool key x
    wait_end "$started" 10
  fi
  start "$scr" /c:1234
  if opened Bildschirmschoner-Einstellungen "the .scr /C at $dpi DPI"; then
    read -r w h < <(size_of Bildschirmschoner-Einstellungen)
    # The table's client area of 307 x 173 at dpi / 96, and a frame around it.
    cw=$((307 * dpi / 96)) ch=$((173 * dpi / 96))
    check "the dialog at $dpi/96 of its size (${w}x$h)" \
      [ "$w" -ge "$cw" -a "$w" -lt $((cw + 66)) -a "$h" -ge "$ch" -a "$h" -lt $((ch + 94)) ]
    xdotool key Escape
    wait_end "$started" 10
  fi
esac

finish "system variant $kind"
