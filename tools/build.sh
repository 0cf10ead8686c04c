#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as BUILD_DIR);
# BUILD_TARGET names one target to build instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"} >/dev/null
