#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, headless; then
# the engine and the command line again under AddressSanitizer and UBSan and under
# ThreadSanitizer, with each fuzz target run for a fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi
# Release: the flags the package is built with, and no debug information, which
# would cost a third of the compile.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_WERROR=ON >/dev/null
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2 --no-tests=error

# The asan build also runs the fuzz targets: one instrumented build of the engine
# instead of two.
for preset in asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The Debian package, made from the programs just tested: checked, and as root
# (as CI runs) also installed, started and removed again.
if [ "$(id -u)" -eq 0 ]; then
  scripts/package.sh --install --from build
else
  scripts/package.sh --from build
fi
