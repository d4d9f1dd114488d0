#!/usr/bin/env bash
# Runs one fuzz target from its committed seeds: run.sh TARGET SEEDS RUNS.
# New inputs go to a scratch folder, so the seeds stay as committed.
set -euo pipefail
target=$1 seeds=$2 runs=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$target" -runs="$runs" -print_final_stats=1 "$scratch" "$seeds" 2>&1 |
  grep -E 'stat::number_of_executed_units|ERROR|property failed|SUMMARY|Done' || true
exit "${PIPESTATUS[0]}"
