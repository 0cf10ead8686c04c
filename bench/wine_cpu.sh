#!/usr/bin/env bash
# CPU of the Windows screen saver under Wine beside the least a Win32
# program does for the same pixels (bench/wine_floor_drawing), all side by
# side: each program on an X server and a Wine prefix of its own, started
# together (in another order each round) and measured over the same
# seconds, from /proc. Builds what it measures first.
#   bench/wine_cpu.sh [WIN_BUILD_DIR] [LINUX_BUILD_DIR] [WxH (default 1920x1080)] [ROUNDS (default 1)]
# FROM and TO (default 5 and 35): the seconds after the start measured.
# Prints for each round, in ms of CPU per second of wall time: the
# program's own CPU, its wineserver's, its X server's and their sum, and
# apart from the sum the prefix's background processes (services.exe,
# winedevice.exe, explorer.exe, plugplay.exe ...), which Wine runs with any
# program; then the saver's sum as a ratio to the floor's. With
# BENCH_RAW=FILE the lines are also appended to FILE, tab-separated: size,
# round, program, own, wineserver, X server, sum, background.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(realpath -m "${1:-$here/../build-win}")
linux=$(realpath "${2:-$here/../build}" 2>/dev/null || true)
size=${3:-1920x1080}
rounds=${4:-1}
from=${FROM:-5}
to=${TO:-35}
. "$here/../tests/lib/xvfb.sh"
. "$here/lib/build.sh"
windows_targets "$win" clocksaver_scr clocksaver_repaint_all wine_floor wine_floor_drawing

work=$(mktemp -d)
servers=() programs=()
stop_all() {
  local p d
  for p in "${programs[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for d in "$work"/prefix-*; do [ -d "$d" ] && WINEPREFIX=$d wineserver -k >/dev/null 2>&1 || true; done
  for p in "${programs[@]}"; do wait "$p" 2>/dev/null || true; done
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  programs=() servers=()
}
trap 'stop_all; rm -rf "$work"' EXIT

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
sum_ns() { local s=0 p; for p in "$@"; do s=$((s + $(cpu_ns "$p"))); done; echo "$s"; }
# Every process that runs in a Wine prefix.
prefix_pids() {
  local p
  for p in /proc/[0-9]*; do
    grep -qz "^WINEPREFIX=$1\$" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
  done
}

names=("Wine: changed pixels (as shipped)" "Wine: the floor for the same pixels"
       "Wine: a window with the timer, drawing nothing" "Wine: whole picture every refresh"
       "Wine: the prefix alone, no program")
exes=("$win/src/win32/clocksaver.scr" "$win/src/win32/wine_floor_drawing.exe"
      "$win/src/win32/wine_floor.exe" "$win/src/win32/clocksaver_repaint_all.scr" "")
if [ -x "$linux/src/qt/clocksaver" ]; then
  names+=("Linux (Qt)") exes+=(linux)
  mkdir -p "$work/linux" && cp "$linux/src/qt/clocksaver" "$work/linux/"
fi

# One prefix made, then copied for every program: its first start runs
# processes of its own that would be counted.
bash "$here/../tools/wine-prefix.sh" "$work/prefix" >/dev/null 2>&1 </dev/null
WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true
WINEPREFIX=$work/prefix wineserver -w >/dev/null 2>&1 || true

count=${#names[@]}
for round in $(seq "$rounds"); do
  xpids=() prefixes=()
  # The first started has run the longest: each round starts another first.
  for k in $(seq 0 $((count - 1))); do
    i=$(((k + round - 1) % count))
    start_xvfb "$size"
    servers+=("$XVFB_PID") xpids[i]=$XVFB_PID
    prefix=$work/prefix-$i
    rm -rf "$prefix" && cp -a "$work/prefix" "$prefix"
    prefixes[i]=$prefix
    case ${exes[$i]} in
      linux) "$work/linux/clocksaver" /S >/dev/null 2>&1 </dev/null & programs+=("$!") ;;
      "") bash "$here/../tools/wine-prefix.sh" "$prefix" >/dev/null 2>&1 </dev/null ;;
      *)
        mkdir -p "$prefix/drive_c/measured"
        cp "${exes[$i]}" "$prefix/drive_c/measured/measured.exe"
        ( export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe="
          cd "$prefix/drive_c/measured" && exec setarch "$(uname -m)" -R wine measured.exe /S ) \
          >/dev/null 2>&1 </dev/null &
        programs+=("$!") ;;
    esac
    XVFB_PID=
  done
  sleep "$from"
  # What runs in each prefix: the program, its wineserver, the rest.
  mains=() wservers=() others=()
  for i in "${!names[@]}"; do
    main= ws= rest=
    if [ "${exes[$i]}" = linux ]; then
      main=$(pgrep -f "^$work/linux/clocksaver" | head -1)
    else
      for p in $(prefix_pids "${prefixes[$i]}"); do
        if grep -qa 'measured\.exe' "/proc/$p/cmdline" 2>/dev/null && [ -z "$main" ]; then main=$p
        else
          case $(cat "/proc/$p/comm" 2>/dev/null) in
            wineserver*) ws="$ws $p" ;;
            *) rest="$rest $p" ;;
          esac
        fi
      done
    fi
    mains+=("$main") wservers+=("$ws") others+=("$rest")
  done
  sample() {
    local i out=()
    for i in "${!names[@]}"; do
      # shellcheck disable=SC2086
      out+=("$(sum_ns ${mains[$i]}) $(sum_ns ${wservers[$i]}) $(cpu_ns "${xpids[$i]}") $(sum_ns ${others[$i]})")
    done
    printf '%s\n' "${out[@]}"
  }
  t0=$(date +%s.%N); sample >"$work/s0"
  sleep $((to - from))
  sample >"$work/s1"; t1=$(date +%s.%N)
  echo "round $round: $size, CPU from ${from}s to ${to}s after start, ms of CPU per second"
  printf "%-48s %8s %8s %8s %8s %10s\n" program own server Xvfb sum background
  printf '%s\n' "${names[@]}" | paste - "$work/s0" "$work/s1" | awk -F'\t' -v t0="$t0" -v t1="$t1" \
    -v size="$size" -v round="$round" -v raw="${BENCH_RAW:-}" '
    { split($2, a, " "); split($3, b, " "); s = t1 - t0
      p = (b[1] - a[1]) / 1e6 / s; w = (b[2] - a[2]) / 1e6 / s; x = (b[3] - a[3]) / 1e6 / s; o = (b[4] - a[4]) / 1e6 / s
      printf "%-48s %8.3f %8.3f %8.3f %8.3f %10.3f\n", $1, p, w, x, p + w + x, o
      if (raw != "") printf "%s\t%s\t%s\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\n", size, round, $1, p, w, x, p + w + x, o >> raw
      sum[NR] = p + w + x }
    END { printf "clocksaver.scr: %.2f x the floor\n\n", sum[1] / sum[2] }'
  stop_all
done
