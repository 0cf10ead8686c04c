# Sourced by the bench scripts: the targets they measure, built (and their
# packages installed) where they are missing or out of date.
#   linux_targets BUILD_DIR TARGET...   the Linux build
#   windows_targets BUILD_DIR TARGET... the Windows build (mingw-w64)
_bench_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

linux_targets() {
  local build=$1; shift
  bash "$_bench_top/tools/deps.sh" --build libbenchmark-dev libpixman-1-dev libx11-dev libxext-dev \
    xvfb xauth xdotool x11-apps imagemagick faketime strace
  [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$_bench_top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "$@" >/dev/null
}

windows_targets() {
  local build=$1; shift
  bash "$_bench_top/tools/deps.sh" --build g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
    binutils-mingw-w64-x86-64 wine wine64 fonts-wine icoutils imagemagick nsis xvfb xauth
  [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$_bench_top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$_bench_top/tools/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "$@" >/dev/null
}
