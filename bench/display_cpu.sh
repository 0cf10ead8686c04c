#!/usr/bin/env bash
# CPU and memory of the running display beside the least an X11 client
# does for the same pixels (bench/xlib_floor) and beside xclock, all side
# by side: each program on an X server of its own, started together (in
# another order each round) and measured over the same seconds, from /proc.
# Builds what it measures first.
#   bench/display_cpu.sh [BUILD_DIR] [WxH (default 1920x1080)] [ROUNDS (default 1)]
# FROM and TO (default 5 and 35): the seconds after the start measured.
# Prints for each round the CPU of each program and of its X server in ms
# per second of wall time, their sum, the program's resident and anonymous
# resident memory at the end, and the display's sum as a ratio to the
# floor's and to xclock's. With BENCH_RAW=FILE the lines are also appended
# to FILE, tab-separated: size, round, program, own, X server, sum, RSS MB,
# anonymous MB.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -m "${1:-$here/../build}")
size=${2:-1920x1080}
rounds=${3:-1}
from=${FROM:-5}
to=${TO:-35}
. "$here/../tests/lib/xvfb.sh"
. "$here/lib/build.sh"
linux_targets "$build" clocksaver clocksaver-probe xlib_floor

work=$(mktemp -d)
servers=() programs=()
stop_all() {
  local p
  for p in "${programs[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  programs=() servers=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# Nanoseconds on the CPU, all threads of the process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
kb() { awk -v f="$2" '$1 == f":" {print $2}' "/proc/$1/status"; }

# Each program from its own folder (no settings file: the defaults).
mkdir -p "$work/saver" "$work/full" "$work/scaled"
cp "$build/src/qt/clocksaver" "$work/saver/"
cp "$build/src/qt/clocksaver" "$work/scaled/"
cp "$build/bench/clocksaver-probe" "$work/full/"
names=("clocksaver" "floor (Xlib + MIT-SHM)" "xclock -update 1" "clocksaver, whole repaint")
commands=("$work/saver/clocksaver /S" "$build/bench/xlib_floor"
          "xclock -update 1 -geometry ${size}+0+0" "env CLOCKSAVER_PROBE_FULL=1 $work/full/clocksaver-probe /S")
if [ "${size%%x*}" -ge 3840 ]; then
  names+=("clocksaver, QT_SCALE_FACTOR=2")
  commands+=("env QT_SCALE_FACTOR=2 $work/scaled/clocksaver /S")
fi

count=${#names[@]}
for round in $(seq "$rounds"); do
  pids=() xpids=()
  # The first started has run the longest: each round starts another first.
  for k in $(seq 0 $((count - 1))); do
    i=$(((k + round - 1) % count))
    start_xvfb "$size"
    servers+=("$XVFB_PID") xpids[i]=$XVFB_PID
    # shellcheck disable=SC2086
    ${commands[$i]} 2>/dev/null &
    programs+=("$!") pids[i]=$!
    XVFB_PID=
  done
  sleep "$from"
  p0=() x0=() p1=() x1=()
  t0=$(date +%s.%N)
  for i in "${!names[@]}"; do p0+=("$(cpu_ns "${pids[$i]}")") x0+=("$(cpu_ns "${xpids[$i]}")"); done
  sleep $((to - from))
  for i in "${!names[@]}"; do p1+=("$(cpu_ns "${pids[$i]}")") x1+=("$(cpu_ns "${xpids[$i]}")"); done
  t1=$(date +%s.%N)
  echo "round $round: $size, CPU from ${from}s to ${to}s after start, ms of CPU per second"
  printf "%-32s %8s %8s %8s %8s %8s\n" program own Xvfb sum "RSS MB" "anon MB"
  : >"$work/table"
  for i in "${!names[@]}"; do
    rss=$(kb "${pids[$i]}" VmRSS) anon=$(kb "${pids[$i]}" RssAnon)
    awk -v n="${names[$i]}" -v p=$((p1[i] - p0[i])) -v x=$((x1[i] - x0[i])) -v t0="$t0" -v t1="$t1" \
      -v rss="$rss" -v anon="$anon" -v size="$size" -v round="$round" -v raw="${BENCH_RAW:-}" '
      BEGIN { s = t1 - t0
        printf "%-32s %8.3f %8.3f %8.3f %8.1f %8.1f\n", n, p/1e6/s, x/1e6/s, (p+x)/1e6/s, rss/1024, anon/1024
        if (raw != "") printf "%s\t%s\t%s\t%.3f\t%.3f\t%.3f\t%.1f\t%.1f\n", size, round, n, p/1e6/s, x/1e6/s, (p+x)/1e6/s, rss/1024, anon/1024 >> raw
      }' | tee -a "$work/table"
  done
  stop_all
  sum_of() { awk -v n="$1" 'substr($0, 1, 32) == sprintf("%-32s", n) { print $(NF-2) }' "$work/table"; }
  awk -v s="$(sum_of clocksaver)" -v f="$(sum_of "floor (Xlib + MIT-SHM)")" -v x="$(sum_of "xclock -update 1")" \
    'BEGIN { printf "clocksaver: %.2f x the floor, %.2f x xclock\n\n", s/f, s/x }'
done
