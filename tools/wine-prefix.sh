#!/usr/bin/env bash
# Prepares a private 64-bit Wine prefix for running the Windows build
# unattended, and starts the one wineserver that every run then shares.
#   tools/wine-prefix.sh PREFIX
# Safe to run again: a prepared prefix is only checked, and a running
# server is kept.
set -euo pipefail
prefix=${1:?usage: wine-prefix.sh PREFIX}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe="
# Wine's programs in an address space laid out the same way every time: at
# random, a start now and then ends at once, the place of Windows' shared
# user data taken.
wine() { setarch "$(uname -m)" -R wine "$@"; }
wineboot() { wine wineboot "$@"; }
winepath() { wine winepath "$@"; }

# Its output goes nowhere: the server's background services inherit open
# pipes, and whoever reads them (ctest, a $(...)) would wait for them.
# Wine's background services (services.exe, winedevice, explorer) start
# with the first program and live as long as the server; start them here,
# so that no later caller's pipes are inherited by them.
start_server() {
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wine cmd.exe /c exit 0 >/dev/null 2>&1 </dev/null || true
}

stamp=$prefix/.clocksaver-ready
if [ -f "$stamp" ]; then
  start_server
  exit 0
fi

wineboot -i >/dev/null 2>&1 </dev/null
start_server

# Wine's own fonts: without them there is no "MS Sans Serif", Tahoma or
# Marlett, and dialogs fall back to odd substitutes.
fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts"
if [ -d /usr/share/wine/fonts ]; then
  cp -f /usr/share/wine/fonts/* "$fonts"/ 2>/dev/null || true
fi

reg=$(mktemp "${TMPDIR:-/tmp}/clocksaver-reg.XXXXXX")
trap 'rm -f "$reg"' EXIT
cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Verdana"="DejaVu Sans"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
"Decorated"="N"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"winedbg.exe"=""
"mscoree"=""
"mshtml"=""

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="0"
"Debugger"=""
REG
wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1 </dev/null
start_server
touch "$stamp"
