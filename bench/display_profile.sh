#!/usr/bin/env bash
# Where the running display spends its time: perf over the program and its
# X server, from 5 s after start for 20 s.
#   bench/display_profile.sh [BUILD_DIR] [WxH] [OUT_DIR]
# Writes OUT_DIR/perf.data and prints the hottest symbols of each process.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
size=${2:-1920x1080}
out=$(realpath -m "${3:-$(mktemp -d)}")
. "$here/../tests/lib/xvfb.sh"
command -v perf >/dev/null || bash "$here/../tools/deps.sh" linux-perf

mkdir -p "$out/saver"
cp "$build/src/qt/clocksaver" "$out/saver/"
trap 'stop_xvfb' EXIT
start_xvfb "$size"
"$out/saver/clocksaver" /S 2>/dev/null & pid=$!
sleep 5
perf record -q -F 20000 -g -o "$out/perf.data" -p "$pid,$XVFB_PID" -- sleep 20 2>/dev/null
kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
report() { perf report -i "$out/perf.data" --no-children --stdio -g none "$@" 2>/dev/null |
  grep -E '^ +[0-9]' | sed 's/ \{2,\}/  /g' | cut -c1-110; }
echo "== samples by process and library"
report --sort comm,dso --percent-limit 1
for comm in clocksaver Xvfb; do
  echo "== $comm, share of its own samples"
  report --comm "$comm" --percentage relative --sort dso,symbol --percent-limit 2.5
done
