#!/usr/bin/env bash
# Runs every measurement of docs/performance.md and writes its tables into
# the page: the display beside its floors and xclock on X11 and under Wine
# at 1920x1080 and 3840x2160, side by side in each round; the profile; one
# refresh and the scaler; the start. Builds what it measures first.
#   bench/run.sh [BUILD_DIR (default build)] [WIN_BUILD_DIR (default build-win)]
# ROUNDS (default 3): rounds of the side-by-side runs. About 15 minutes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${1:-build}
win=${2:-build-win}
rounds=${ROUNDS:-3}
page=docs/performance.md
. bench/lib/page.sh

. bench/lib/build.sh
linux_targets "$build" clocksaver clocksaver-snapshot clocksaver-probe xlib_floor refresh_bench scaler_bench
windows_targets "$win" clocksaver_scr clocksaver_repaint_all wine_floor wine_floor_drawing

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ran="$(ran_on), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
sizes=(1920x1080 3840x2160)
for size in "${sizes[@]}"; do
  echo "== X11, $size" >&2
  BENCH_RAW=$work/x11 bash bench/display_cpu.sh "$build" "$size" "$rounds" >&2
  echo "== Wine, $size" >&2
  BENCH_RAW=$work/wine bash bench/wine_cpu.sh "$win" "$build" "$size" "$rounds" >&2
done

# range FILE SIZE PROGRAM COLUMN [MB]: the least and the most over the
# rounds (MB: one decimal).
range() {
  awk -F'\t' -v s="$2" -v n="$3" -v c="$4" -v raw_mb="${5:-}" '$1 == s && $3 == n {
      v = $c + 0; if (!k++ || v < lo) lo = v; if (k == 1 || v > hi) hi = v }
    END { if (!k) { print "–"; exit }
      f = (c >= 7 && raw_mb) ? "%.1f" : (hi >= 10) ? "%.1f" : (hi >= 1 ? "%.2f" : "%.3f")
      a = sprintf(f, lo); b = sprintf(f, hi); print (a == b) ? a : a "–" b }' "$1"
}
# ratio FILE SIZE A B COLUMN: A's column over B's, round by round: least–most (median).
ratio() {
  awk -F'\t' -v s="$2" -v a="$3" -v b="$4" -v c="$5" '$1 == s && $3 == a { x[$2] = $c } $1 == s && $3 == b { y[$2] = $c }
    END { n = 0; for (r in x) if (r in y && y[r] > 0) v[++n] = x[r] / y[r]
      if (!n) { print "–"; exit }
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      f = (v[n] >= 10) ? "%.0f" : "%.2f"
      if (n == 1) printf f "\n", v[1]; else printf f "–" f " (median " f ")\n", v[1], v[n], m }' "$1"
}
label() { local w=${1%x*} h=${1#*x}; echo "$w × $h"; }

saver="clocksaver" floor="floor (Xlib + MIT-SHM)" xclock="xclock -update 1"
full="clocksaver, whole repaint" scaled="clocksaver, QT_SCALE_FACTOR=2"
scr="Wine: changed pixels (as shipped)" wfloor="Wine: the floor for the same pixels"
# ratio_row TEXT FILE A B COLUMN: a row of the ratios at every size.
ratio_row() {
  local s; printf '| %s |' "$1"
  for s in "${sizes[@]}"; do printf ' %s |' "$(ratio "$2" "$s" "$3" "$4" "$5")"; done
  echo
}
{
  echo "| ratio of the sums, round by round | $(label "${sizes[0]}") | $(label "${sizes[1]}") |"
  echo "|---|---|---|"
  ratio_row "X11: the display ÷ its floor (\`xlib_floor\`)" "$work/x11" "$saver" "$floor" 6
  ratio_row "X11: the display at \`QT_SCALE_FACTOR=2\` ÷ the floor" "$work/x11" "$scaled" "$floor" 6
  ratio_row "X11: the display ÷ \`xclock -update 1\`" "$work/x11" "$saver" "$xclock" 6
  ratio_row "X11: repainting everything ÷ the display" "$work/x11" "$full" "$saver" 6
  ratio_row "Wine: the \`.scr\` ÷ its floor (\`wine_floor_drawing\`)" "$work/wine" "$scr" "$wfloor" 7
  ratio_row "Wine: the \`.scr\`'s own CPU ÷ the floor's own" "$work/wine" "$scr" "$wfloor" 4
} >"$work/ratios"

# table FILE HEADER COLUMNS NAME...: one row a program and size, each
# column's range over the rounds.
table() {
  local file=$1 header=$2 columns=$3 s n c; shift 3
  echo "$header"
  echo "$header" | sed 's/[^|][^|]*|/---|/g'
  for s in "${sizes[@]}"; do
    for n in "$@"; do
      awk -F'\t' -v s="$s" -v n="$n" '$1 == s && $3 == n { f = 1 } END { exit !f }' "$file" || continue
      printf '| %s, %s |' "$(label "$s")" "${n#Wine: }"
      for c in $columns; do
        printf ' %s |' "$(range "$file" "$s" "$n" "$c" "$([ "$file" = "$work/x11" ] && echo mb)")"
      done
      echo
    done
  done
}
table "$work/x11" "| program | own | X server | sum | resident MB | anonymous MB |" "4 5 6 7 8" \
  "$saver" "$floor" "$xclock" "$full" "$scaled" >"$work/x11.md"
table "$work/wine" "| program | own | wineserver | X server | sum | background |" "4 5 6 7 8" \
  "$scr" "$wfloor" "Wine: a window with the timer, drawing nothing" "Wine: whole picture every refresh" \
  "Wine: the prefix alone, no program" "Linux (Qt)" >"$work/wine.md"

echo "Written by \`bash bench/run.sh\` ($ran), $rounds rounds side by side." >"$work/ran.md"
# Each block as soon as its figures are there.
put() { write_block "$page" "bench-$1" "$2"; }
put ran "$work/ran.md"
put ratios "$work/ratios"
put x11 "$work/x11.md"
put wine "$work/wine.md"

echo "== the floor's pixels" >&2
for size in "${sizes[@]}"; do bash bench/floor_pixels.sh "$build" "$size"; done |
  awk -F': ' '{ split($1, a, "x"); n = $2; sub(/ .*/, "", n); printf "%s%s at %s × %s", (NR > 1 ? ", " : "pixels that differ: "), n, a[1], a[2] } END { print "." }' \
  >"$work/pixels.md"
put pixels "$work/pixels.md"

echo "== profile" >&2
for size in "${sizes[@]}"; do
  echo "\$ bash bench/display_profile.sh $build $size"
  bash bench/display_profile.sh "$build" "$size"
  echo
done >"$work/profile.txt"
{ echo '```'; sed '$d' "$work/profile.txt"; echo '```'; } >"$work/profile.md"
put profile "$work/profile.md"

echo "== one refresh, the scaler" >&2
gbench() {
  "$@" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"?,/ { gsub(/"/, ""); print }'
}
gbench "$build/bench/refresh_bench" >"$work/refresh.csv"
gbench "$build/bench/scaler_bench" >"$work/scaler.csv"
{
  echo "| a refresh and its screen pixels (median of 5, CPU time) | time | screen pixels computed |"
  echo "|---|---|---|"
  awk -F, '{ n = $1; sub(/_median$/, "", n); split(n, a, "/")
      if (a[1] == "BM_RefreshNewSecond") what = "at a new second, " a[2] " × " a[3]
      else if (a[1] == "BM_RefreshSameSecond") what = "at the same second, " a[2] " × " a[3]
      else what = "the average over the ticks of a second, " a[2] " × " a[3]
      t = $4 / 1000; px = (a[1] == "BM_RefreshNewSecond") ? sprintf("%d", $11) : ""
      printf "| %s | %s µs | %s |\n", what, (t < 10 ? sprintf("%.2f", t) : sprintf("%.0f", t)), px }' "$work/refresh.csv"
} >"$work/refresh.md"
{
  echo "| area of a 1920 × 1440 picture control (median of 5) | ours | pixman's bilinear filter |"
  echo "|---|---|---|"
  awk -F, '$1 ~ /^BM_(Scaler|Pixman)\// { n = $1; sub(/_median$/, "", n); split(n, a, "/")
      area = (a[2] == 1920) ? "the whole frame" : a[2] " × " a[3]; if (a[2] == 348) area = area " (a dial)"
      if (!(area in seen)) { seen[area] = 1; order[++k] = area }
      rate[a[1], area] = sprintf("%.0f M pixels/s", $7 / 1e6) }
    END { for (i = 1; i <= k; i++) printf "| %s | %s | %s |\n", order[i], rate["BM_Scaler", order[i]],
      (("BM_Pixman", order[i]) in rate) ? rate["BM_Pixman", order[i]] : "–" }' "$work/scaler.csv"
} >"$work/scaler.md"

echo "== the start" >&2
bash bench/arming.sh "$build" 6 >"$work/arming.txt"
awk '{ t = $4 + 0; if (!k++ || t < lo) lo = t; if (k == 1 || t > hi) hi = t }
  END { printf "In %d runs the display ended %.2f–%.2f s after its first frame.\n", k, lo, hi }' \
  "$work/arming.txt" >"$work/arming.md"
put refresh "$work/refresh.md"
put scaler "$work/scaler.md"
put arming "$work/arming.md"
echo "run: $page written" >&2
