#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests that need a display start
# their own Xvfb; nothing here assumes one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh -DCLOCKSAVER_TESTS=ON

# --- Proof under stress: fuzzing and sanitizers -----------------------------
# The settings fuzzer: corpus replay, then about a minute of fuzzing.
bash tools/fuzz.sh 60
# Every test again on an AddressSanitizer + UndefinedBehaviorSanitizer build.
# The proxies libwayland-client keeps to the end are the one leak
# suppressed; nothing of ours is.
BUILD_DIR=build-asan bash tools/build.sh -DCLOCKSAVER_TESTS=ON -DCLOCKSAVER_SANITIZE=ON
supp=$PWD/tests/e2e/lsan.supp
(cd build-asan &&
  LSAN_OPTIONS="suppressions=$supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$(nproc)")
# --- end of the stress block -------------------------------------------------

# The Windows screen saver, cross-built and tested under Wine.
bash tools/wine-test.sh

cd build
ctest --output-on-failure -j"$(nproc)"
