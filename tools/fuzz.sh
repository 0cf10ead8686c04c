#!/usr/bin/env bash
# Builds the settings fuzzer with clang into build-fuzz/, replays the corpus
# in tests/fuzz/corpus, then fuzzes for a bounded time and prints the number
# of executions.  Usage: tools/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
cxx=$(command -v clang++-14 || command -v clang++)

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$flags" -DCLOCKSAVER_FUZZ=ON -DCLOCKSAVER_TESTS=ON -DCLOCKSAVER_BENCH=OFF >/dev/null
cmake --build "$build" --target settings_fuzz -j"$(nproc)" >/dev/null
fuzzer=$build/tests/fuzz/settings_fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Replay: every committed input once, no mutation.
"$fuzzer" -runs=0 tests/fuzz/corpus 2>&1 | grep -E "INITED|DONE|ERROR|settings_fuzz:" || true
"$fuzzer" -runs=0 tests/fuzz/corpus >/dev/null 2>&1 || { echo "fuzz: corpus replay failed" >&2; exit 1; }

# New inputs go to a scratch folder, never into the repository. Seeds with
# megabyte lines are made here rather than stored.
# In memory where there is a tmpfs: each input is written to a file.
shm=/tmp; [ -d /dev/shm ] && [ -w /dev/shm ] && shm=/dev/shm
work=$(mktemp -d -p "$shm")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
mkdir "$work/new" "$work/big"
head -c 1048576 /dev/zero | tr '\0' 'x' >"$work/big/long_caption"
{ printf 'A\r\n'; head -c 1048576 /dev/zero | tr '\0' '9'; printf '\r\n-1\r\n'; } >"$work/big/long_digits"
head -c 1048576 /dev/urandom >"$work/big/random"
head -c 1048576 /dev/zero | tr '\0' '\r' >"$work/big/lone_crs"

run() {  # run <seconds> <max_len> <corpus folders...>
  local t=$1 len=$2 log
  shift 2
  log=$("$fuzzer" -max_total_time="$t" -max_len="$len" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$@" 2>&1) || { echo "$log" | tail -40 >&2; echo "fuzz: FAILED" >&2; exit 1; }
  echo "$log" | sed -n 's/^stat::number_of_executed_units: *//p' | tail -1
}

# Most of the time on short inputs, where mutation is fast; the rest with
# inputs of up to 2 MB.
short_t=$((seconds * 3 / 4)); long_t=$((seconds - short_t))
short=$(run "$short_t" 4096 "$work/new" tests/fuzz/corpus)
long=$(run "$long_t" 2097152 "$work/new" "$work/big")
echo "fuzz: ${short} executions (inputs up to 4 KB, ${short_t} s) + ${long} executions (up to 2 MB, ${long_t} s) = $((short + long)); no crash, no sanitizer report, no mismatch"
