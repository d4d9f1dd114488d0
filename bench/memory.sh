#!/usr/bin/env bash
# The peak memory of a one-tree check of millions of files, through a walk that
# exists in memory alone (bench/ListingMemory.cpp, tests/support/FakeTree.h): the
# real listing, selection and pairing, shaped like the generator's trees, each
# sample's fingerprint made up rather than read. A tree of ten million files does
# not fit these disks; bench/io.sh million measures a real one of a million.
#   bench/memory.sh [FILES...]      (default: 1000000 10000000)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target pairsift-bench-memory >/dev/null

[ $# -gt 0 ] || set -- 1000000 10000000
for files in "$@"; do
  echo "== $files files, one tree"
  build-bench/bench/pairsift-bench-memory "$files"
done
