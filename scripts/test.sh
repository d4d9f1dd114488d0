#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, headless; then
# the engine and the command line again under AddressSanitizer and UBSan and under
# ThreadSanitizer, with each fuzz target run for a fixed number of inputs; then
# makes, checks and (as root) installs and removes the Debian package.
#
# Each suite's tests run while the next build compiles at the lowest priority: the
# tests keep the cores they ask for, and the compiler takes what they leave idle
# while they wait on disks, clocks and child processes.
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything, the packaging tools too, is installed before anything runs at once.
scripts/install-deps.sh dpkg-dev desktop-file-utils appstream lintian man-db
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

logs=$(mktemp -d)
declare -A running=()
stop_all() {
  for pid in "${running[@]}"; do
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  done
  rm -rf "$logs"
}
trap stop_all EXIT
set -m  # every background step in a process group of its own, stopped as a whole

begin() {  # begin NAME COMMAND...: runs COMMAND in the background, its output kept
  local name=$1
  shift
  "$@" </dev/null >"$logs/$name" 2>&1 &
  running[$name]=$!
}
finish() {  # finish NAME: waits for it, shows its output, and stops here if it failed
  local name=$1 status=0
  wait "${running[$name]}" || status=$?
  unset "running[$name]"
  cat "$logs/$name"
  if [ "$status" -ne 0 ]; then
    echo "scripts/test.sh: $name failed (exit status $status)" >&2
    exit "$status"
  fi
}
build_quietly() {  # build_quietly PRESET: configures and builds it at the lowest priority
  cmake --preset "$1" >/dev/null && nice -n 19 cmake --build --preset "$1"
}

# Release, as the package is built from it, without debug information, which would
# cost a third of the compile; by clang, which compiles it in half the time GCC
# takes. A folder another compiler configured starts afresh: CMake would keep the
# compiler's new name but drop the other options given here.
if [ -f build/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' build/CMakeCache.txt; then
  rm -rf build
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build

# The asan build also runs the fuzz targets: one instrumented build of the engine
# instead of two.
begin asan-build build_quietly asan
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2 --no-tests=error
finish asan-build

begin tsan-build build_quietly tsan
ctest --preset asan
finish tsan-build

# The Debian package, made from the programs tested first: checked, and as root (as
# CI runs) also installed, started and removed again.
package=(scripts/package.sh --from build)
[ "$(id -u)" -ne 0 ] || package+=(--install)
begin package "${package[@]}"
ctest --preset tsan
finish package
