#!/usr/bin/env bash
# Times pairsift-cli against find (the walk alone), fdupes, jdupes and rdfind on
# generated trees and prints the median of several warm runs and the ratios.
#   bench/compare.sh [FILE_COUNT...]      (default: 10000 100000)
# Set RUNS to change the number of runs (default 5), WORK for the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh fdupes jdupes rdfind time
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target pairsift-cli pairsift-bench-tree pairsift-bench-walk pairsift-bench-list >/dev/null

RUNS=${RUNS:-5}
WORK=${WORK:-/tmp/pairsift-bench}
CLI=$PWD/build-bench/src/cli/pairsift-cli
WALK=$PWD/build-bench/bench/pairsift-bench-walk
GEN=$PWD/build-bench/bench/pairsift-bench-tree
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000)

# Median wall time in seconds of RUNS runs of a command (output discarded).
median() {
  local times=() start end
  for _ in $(seq "$RUNS"); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

# Every kind of file the generator writes, so all tools look at the same files.
ALL=(--image --video --audio --zip --ext "txt exe" --no-match-ext)

for n in "${counts[@]}"; do
  tree=$WORK/tree-$n
  if [ ! -d "$tree" ]; then
    "$GEN" "$tree" "$n" 42 >/dev/null
  fi
  find "$tree" -type f -printf '%s\n' >/dev/null  # warm the cache
  echo "== $n files ($(du -sh "$tree" | cut -f1)), median of $RUNS warm runs, seconds"
  t_find=$(median find "$tree" -type f -printf '%s\n')
  t_walk=$(median "$WALK" "$tree")
  t_one=$(median "$CLI" "${ALL[@]}" "$tree")
  t_two=$(median "$CLI" "${ALL[@]}" "$tree/base" "$tree/target")
  t_fdupes=$(median fdupes -r -q "$tree")
  t_jdupes=$(median jdupes -r -q "$tree")
  t_rdfind=$(median rdfind -makeresultsfile false -outputname /dev/null "$tree")
  printf '%-34s %8s\n' "find -printf %s (walk limit)" "$t_find"
  printf '%-34s %8s  x%s of find\n' "pairsift walk only" "$t_walk" "$(ratio "$t_walk" "$t_find")"
  printf '%-34s %8s\n' "pairsift-cli, one tree" "$t_one"
  printf '%-34s %8s\n' "pairsift-cli, base vs target" "$t_two"
  for peer in fdupes jdupes rdfind; do
    t_peer=t_$peer
    printf '%-34s %8s  pairsift one tree is %sx faster\n' "$peer -r" "${!t_peer}" \
      "$(ratio "${!t_peer}" "$t_one")"
  done
  kib=$(peak_kib "$CLI" "${ALL[@]}" "$tree")
  echo "pairsift-cli peak memory: ${kib} KiB ($(awk -v k="$kib" -v n="$n" 'BEGIN { printf "%.0f", k * 1024 / n }') bytes per file, paths and program included)"
  echo "pairs found, one tree: $("$CLI" "${ALL[@]}" "$tree" 2>/dev/null | wc -l)"
done
