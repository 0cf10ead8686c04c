#!/usr/bin/env bash
# Long run of the display at 1920x1080 on an X server of its own: resident
# memory and CPU every 10 s, the refresh rate at the start and at the end,
# and at the end the picture on the screen against a fresh snapshot at the
# same clock time. Not part of the tests. Writes its summary into
# docs/reliability.md (the block "longrun"), with the commit it measured.
#   bench/longrun.sh [seconds (default 600)] [build dir (default build)]
# Builds what it runs, and installs Xvfb, xdotool, libfaketime, strace and
# ImageMagick where they are missing.
set -u
cd "$(dirname "$0")/.."
. tests/lib/xvfb.sh
. bench/lib/page.sh
. bench/lib/build.sh
ran=$(ran_on)
duration=${1:-600}
build=${2:-build}
linux_targets "$build" clocksaver clocksaver-snapshot
for tool in Xvfb xdotool strace compare import; do
  command -v "$tool" >/dev/null || { echo "longrun: needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
cp "$build/src/qt/clocksaver" "$work/clocksaver"   # no settings file: defaults
snap=$build/src/qt/clocksaver-snapshot
tick=$(getconf CLK_TCK)

# The wall clock starts at 10:08:30 UTC and runs, so the picture at the end
# is known to the second. A start time ("@", no speed) runs at the real rate
# and leaves timeouts alone; only the tests need a frozen clock.
start_xvfb 1920x1080 || exit 1
lib=$(dpkg -L libfaketime 2>/dev/null | grep -m1 '/libfaketime.so.1$')
[ -n "$lib" ] || { echo "longrun: libfaketime not found" >&2; exit 1; }
launched=$(date +%s)
TZ=UTC FAKETIME="@2026-01-01 10:08:30" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=$lib \
  "$work/clocksaver" /S &
pid=$!
win=$(wait_window "$pid" 10) || { echo "longrun: the display did not open" >&2; exit 1; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
# Refreshes a second: each timer tick wakes the event loop from a poll that
# timed out; nothing else wakes it while no input comes.
refresh_rate() {
  timeout 10 strace -f -qq -ttt -p "$pid" -e trace=poll,ppoll -o "$work/trace" 2>/dev/null
  grep Timeout "$work/trace" | awk '{t = $1 + 0; if (t < 1e9) t = $2 + 0}
    NR == 1 {first = t} {last = t} END {printf "%.2f", (NR - 1) / (last - first)}' 
}

rate_start=$(refresh_rate)
printf '%8s %10s %8s\n' "t (s)" "RSS (KB)" "CPU %"
begin=$(date +%s)
last_t=$begin last_c=$(cpu_ticks)
first_rss=$(rss_kb)
printf '%8d %10d %8s\n' 0 "$first_rss" -
cpu_min= cpu_max= rss_min=$first_rss rss_max=$first_rss
while :; do
  sleep 10
  running "$pid" || { echo "longrun: the display ended by itself" >&2; exit 1; }
  now=$(date +%s) c=$(cpu_ticks) rss=$(rss_kb)
  cpu=$(awk -v d=$((c - last_c)) -v t=$((tick * (now - last_t))) 'BEGIN {printf "%.1f", 100 * d / t}')
  printf '%8d %10d %8s\n' $((now - begin)) "$rss" "$cpu"
  cpu_min=$(awk -v a="${cpu_min:-$cpu}" -v b="$cpu" 'BEGIN { print (b < a ? b : a) }')
  cpu_max=$(awk -v a="${cpu_max:-$cpu}" -v b="$cpu" 'BEGIN { print (b > a ? b : a) }')
  [ "$rss" -lt "$rss_min" ] && rss_min=$rss
  [ "$rss" -gt "$rss_max" ] && rss_max=$rss
  last_t=$now last_c=$c
  [ $((now - begin)) -ge "$duration" ] && break
done
rate_end=$(refresh_rate)

shot=$(date +%s)
import -window root "$work/screen.png"
# The clock time of the screenshot, give or take the second it took.
differ= matched=
for d in -1 0 1 2; do
  at=$(( (10 * 3600 + 8 * 60 + 30 + shot - launched + d) % 86400 ))
  hms=$(printf '%02d:%02d:%02d' $((at / 3600)) $((at / 60 % 60)) $((at % 60)))
  "$snap" --time "$hms" --screen 1920x1080 "$work/want.png"
  n=$(compare -metric AE "$work/screen.png" "$work/want.png" null: 2>&1)
  if [ -z "$differ" ] || [ "${n%%.*}" -lt "${differ%%.*}" ] 2>/dev/null; then differ=$n matched=$hms; fi
done
"$snap" --time "$matched" --screen 1920x1080 "$work/want.png"
peak=$(compare -metric PAE "$work/screen.png" "$work/want.png" null: 2>&1 | awk '{print $1}')

xdotool windowfocus --sync "$win" key Escape
wait "$pid"
rc=$?
echo
echo "refreshes per second: $rate_start at the start, $rate_end at the end"
echo "resident memory: $first_rss KB at the start, $rss KB at the end"
echo "pixels differing from a fresh snapshot at $matched (the closest of the seconds around the screenshot): $differ, largest difference $peak of 65535"
echo "exit code after a key: $rc"

summary=$(mktemp)
cat >"$summary" <<END
- **Long run** (\`bash bench/longrun.sh $duration\`, not in CI, which writes
  this paragraph; $ran): $((duration / 60)) minutes at 1920 × 1080.
  Resident memory $first_rss KB at the start and $rss KB at the end
  ($rss_min–$rss_max KB in the samples every 10 s), $rate_start refreshes
  a second at the start and $rate_end at the end, $cpu_min–$cpu_max % of a
  core in every 10 s, exit code $rc on the final key. At the end the screen
  differed from a fresh snapshot of the same second in $differ pixels.
END
write_block docs/reliability.md longrun "$summary"
rm -f "$summary"
