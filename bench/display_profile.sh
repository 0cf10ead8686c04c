#!/usr/bin/env bash
# Where the running display's instructions go, beside the floor's
# (bench/xlib_floor): each under valgrind's callgrind on an X server of its
# own, counted over the same seconds of steady running.
#   bench/display_profile.sh [BUILD_DIR] [WxH (default 1920x1080)] [SECONDS (default 20)]
# Prints each program's instructions a second, by library, and the
# functions that take the most themselves. Instruction counts, not time:
# the kernel and the X server are not in them. So then, each program
# running natively side by side again over the same seconds: its wake-ups
# a second by thread, where its time goes by library (perf sampling the CPU
# clock, which needs no hardware counters) and its system calls a second
# (strace).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -m "${1:-$here/../build}")
size=${2:-1920x1080}
seconds=${3:-20}
. "$here/../tests/lib/xvfb.sh"
. "$here/lib/build.sh"
linux_targets "$build" clocksaver xlib_floor
command -v valgrind >/dev/null || bash "$here/../tools/deps.sh" valgrind
command -v perf >/dev/null || bash "$here/../tools/deps.sh" linux-perf

work=$(mktemp -d)
servers=() programs=()
trap 'for p in "${programs[@]}" "${servers[@]}"; do kill "$p" 2>/dev/null || true; done; wait; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/saver"
cp "$build/src/qt/clocksaver" "$work/saver/"
names=(clocksaver floor)
commands=("$work/saver/clocksaver /S" "$build/bench/xlib_floor")
for i in "${!names[@]}"; do
  start_xvfb "$size"
  servers+=("$XVFB_PID")
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --cache-sim=yes --compress-strings=no --compress-pos=no --callgrind-out-file="$work/${names[$i]}.out" ${commands[$i]} \
    >/dev/null 2>"$work/${names[$i]}.log" &
  programs+=("$!")
  XVFB_PID=
done
# Started under valgrind, the display takes seconds to come up.
sleep 15
for p in "${programs[@]}"; do callgrind_control -z "$p" >/dev/null 2>&1; done
start=$(date +%s.%N)
sleep "$seconds"
for p in "${programs[@]}"; do callgrind_control -d "$p" >/dev/null 2>&1; done
end=$(date +%s.%N)
for p in "${programs[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
wait "${programs[@]}" 2>/dev/null || true

wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
# Self cost of each function and object from a dump: cost lines under fn=,
# less the line after each calls=, which is what the call cost in all.
self_costs() {
  awk '/^ob=/ { ob = substr($0, 4); n = split(ob, p, "/"); ob = p[n] }
       /^fn=/ { fn = substr($0, 4) }
       /^calls=/ { skip = 1; next }
       /^[+-]?[0-9*]/ { if (skip) { skip = 0; next }
         print ob "\t" fn "\t" $2 + 0 "\t" $5 + $6 + $7 "\t" $8 + $9 + $10 }' "$1" |
    awk -F'\t' '{ o[$1] += $3; f[$1 "\t" $2] += $3; t += $3; l1 += $4; ll += $5 }
      END { print "total\t\t" t "\t" l1 "\t" ll; for (k in o) print "ob\t" k "\t" o[k]; for (k in f) print "fn\t" k "\t" f[k] }'
}
for name in "${names[@]}"; do
  # The dump taken at the end (callgrind_control -d), not the one at exit.
  dump=$(ls "$work/$name.out".* 2>/dev/null | sort -t. -k3 -n | tail -1)
  self_costs "$dump" >"$work/$name.self"
  total=$(awk -F'\t' '$1 == "total" { print $3 }' "$work/$name.self")
  awk -F'\t' -v n="$name" -v s="$wall" '$1 == "total" {
    printf "== %s: %.0f thousand instructions a second; %.1f thousand fetches, reads and writes a second miss the first-level caches, %.2f thousand the last-level one (simulated)\n", n, $3 / s / 1000, $4 / s / 1000, $5 / s / 1000 }' "$work/$name.self"
  echo "   by library, share of its instructions:"
  awk -F'\t' -v t="$total" '$1 == "ob" && $3 / t >= 0.005 { printf "     %5.1f %%  %s\n", 100 * $3 / t, $2 }' \
    "$work/$name.self" | sort -rn
  echo "   the functions that take the most, themselves:"
  awk -F'\t' -v t="$total" '$1 == "fn" && $4 / t >= 0.01 {
      f = $3; gsub(/\(anonymous namespace\)/, "{anon}", f); sub(/\(.*$/, "", f); printf "     %5.1f %%  %s (%s)\n", 100 * $4 / t, substr(f, 1, 70), $2 }' \
    "$work/$name.self" | sort -rn | awk 'NR <= 15'
done

# Natively, side by side: wake-ups (context switches) by thread, then
# system calls.
programs=()
for i in "${!names[@]}"; do
  start_xvfb "$size"
  servers+=("$XVFB_PID")
  # shellcheck disable=SC2086
  ${commands[$i]} >/dev/null 2>&1 &
  programs+=("$!")
  XVFB_PID=
done
sleep 5
switches() {
  local t
  for t in /proc/"$1"/task/*; do
    printf '%s\t%s\t%s\n' "${t##*/}" "$(cat "$t/comm")" \
      "$(awk '/ctxt_switches/ { s += $2 } END { print s }' "$t/status")"
  done
}
for i in "${!names[@]}"; do switches "${programs[$i]}" >"$work/${names[$i]}.sw0"; done
sleep "$seconds"
for i in "${!names[@]}"; do switches "${programs[$i]}" >"$work/${names[$i]}.sw1"; done
# Where the time goes, kernel included: samples of the CPU clock (no
# hardware counters needed).
for i in "${!names[@]}"; do
  perf record -q -e cpu-clock -F 20000 -o "$work/${names[$i]}.perf" -p "${programs[$i]}" -- sleep "$seconds" \
    >/dev/null 2>&1 &
done
sleep "$seconds"; sleep 2
for i in "${!names[@]}"; do
  timeout "$seconds" strace -c -f -q -p "${programs[$i]}" -o "$work/${names[$i]}.strace" >/dev/null 2>&1 &
done
wait_strace=$!
sleep "$seconds"; sleep 1
wait "$wait_strace" 2>/dev/null || true
for i in "${!names[@]}"; do
  name=${names[$i]}
  echo "== $name, natively: wake-ups a second by thread"
  join -t "$(printf '\t')" <(sort "$work/$name.sw0") <(sort "$work/$name.sw1") |
    awk -F'\t' -v s="$seconds" '{ printf "     %6.2f  %s\n", ($5 - $3) / s, $2 }'
  # Each sample of the CPU clock at 20 kHz stands for 50 µs on the CPU.
  samples=$(perf report -i "$work/$name.perf" --stdio 2>/dev/null | awk '/^# Samples:/ && !n { n = $3 } END { print n }')
  awk -v n="$samples" -v s="$seconds" 'BEGIN {
    printf "   time by library (perf, kernel included): %.3f ms of CPU a second in all\n", n * 0.05 / s }'
  perf report -i "$work/$name.perf" --no-children --stdio --sort dso 2>/dev/null |
    awk -v n="$samples" -v s="$seconds" '/^ +[0-9.]+%/ { v = $1; sub("%", "", v)
      if (v >= 1) printf "     %5.1f %%  %6.3f ms/s  %s\n", v, v / 100 * n * 0.05 / s, $2 }'
  echo "   system calls a second"
  awk -v s="$seconds" '$1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" { printf "     %6.2f  %s\n", $4 / s, $NF; sum += $4 }
    END { printf "     %6.2f  in all\n", sum / s }' "$work/$name.strace" | sort -rn
done
