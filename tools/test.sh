#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests that need a display start
# their own Xvfb; nothing here assumes one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
