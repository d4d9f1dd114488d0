#!/usr/bin/env bash
# Runs every fuzz target for a while from its committed seeds and prints how many
# inputs each tried:  scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# Inputs that break a property are kept as crash-* files in the current folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
for target in build-fuzz/fuzz/fuzz_*; do
  name=${target##*/fuzz_}
  scratch=$(mktemp -d)
  echo "== $name, $seconds s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$scratch" "fuzz/corpus/$name" 2>&1 |
    grep -E 'stat::number_of_executed_units|ERROR|property failed|SUMMARY' || true
  rm -rf "$scratch"
done
