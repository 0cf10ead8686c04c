#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, where
# they are missing. With --build only those that building the program and
# its package and showing the clocks need. Further arguments are more
# packages. Runs apt-get through sudo unless already root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev
  # the window system's own screen sizes (Qt's platform headers)
  qt6-base-private-dev
  # the Debian package: cpack looks at its files with file(1)
  file
  # xdpyinfo: tools/display.sh asks whether a display is reachable
  x11-utils
  # the display under a Wayland compositor
  qt6-wayland
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # bench/scaler_bench only: our scaler against pixman's
  libpixman-1-dev
  # bench/xlib_floor only: the least an Xlib client can do, for scale
  libx11-dev libxext-dev
  # tools/picture: the picture's lettering, when it is repainted
  fonts-dejavu-core
  # tools/fonts/field_face.py: the fields' face, when it is made anew
  python3-fonttools
  # tests/e2e/host_window.cpp: the pointer's image, as the server draws it
  libxcb-xfixes0-dev
  xvfb xauth xdotool x11-apps x11-xserver-utils imagemagick faketime dbus-x11 openbox
  clang libclang-rt-14-dev
  python3
  # the Debian package's test: checking it and its desktop entries, XScreenSaver
  dpkg-dev lintian desktop-file-utils xscreensaver strace
  # the display under a Wayland compositor; sway with several outputs, and
  # its screenshots
  weston sway grim
  # the system's reasons in German: a German locale made for the test
  locales libc-l10n
  # the other screen-saver hosts the tests run it under
  xsecurelock xautolock
)
# mate-screensaver lists, previews and runs savers only with what it
# recommends (its icons' loader, the session's pieces) installed too.
with_recommends=(mate-screensaver)
if [ "${1:-}" = --build ]; then shift; with_recommends=(); else packages+=("${tests[@]}"); fi
if [ "$#" -gt 0 ]; then packages+=("$@"); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=() missing_with_recommends=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${with_recommends[@]}"; do installed "$p" || missing_with_recommends+=("$p"); done
[ "${#missing[@]}" -eq 0 ] && [ "${#missing_with_recommends[@]}" -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "deps: installing ${missing[*]} ${missing_with_recommends[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
if [ "${#missing[@]}" -gt 0 ]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ "${#missing_with_recommends[@]}" -gt 0 ]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing_with_recommends[@]}" >/dev/null
fi
# Some font packages touch their folder after fontconfig's trigger has
# cached it; users who cannot write a cache of their own (a read-only
# home) would then get "Fontconfig error" lines from every program.
if command -v fc-cache >/dev/null; then "${sudo[@]}" fc-cache; fi
