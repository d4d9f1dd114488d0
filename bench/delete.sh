#!/usr/bin/env bash
# Times the batch delete of every target copy, whose proof reads both files of each
# pair whole, against cmp run on the same pairs one after another.
#   bench/delete.sh [FILE_COUNT]      (default: 100000)
# Set RUNS to change the number of runs (default 3), WORK for the scratch folder.
# Each run deletes from a fresh copy of the generated tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target pairsift-cli pairsift-bench-tree >/dev/null

RUNS=${RUNS:-3}
WORK=${WORK:-/tmp/pairsift-bench}
CLI=$PWD/build-bench/src/cli/pairsift-cli
GEN=$PWD/build-bench/bench/pairsift-bench-tree
n=${1:-100000}
ALL=(--image --video --audio --zip --ext "txt exe" --no-match-ext)

tree=$WORK/tree-$n
copy=$WORK/delete-copy
[ -d "$tree" ] || "$GEN" "$tree" "$n" 42 >/dev/null
"$CLI" "${ALL[@]}" "$tree/base" "$tree/target" 2>/dev/null >"$WORK/pairs.tsv"
pairs=$(wc -l <"$WORK/pairs.tsv")
bytes=$(awk -F'\t' '{ s += $2 } END { print s }' "$WORK/pairs.tsv")

seconds() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f", e - s }'; }
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

cmp_times=() delete_times=()
for _ in $(seq "$RUNS"); do
  rm -rf "$copy"
  cp -a "$tree" "$copy"
  find "$copy" -type f -exec cat {} + >/dev/null  # warm the cache for both
  sed "s#$tree#$copy#g" "$WORK/pairs.tsv" >"$WORK/copy-pairs.tsv"

  start=$EPOCHREALTIME
  while IFS=$'\t' read -r _ _ b t; do cmp -s "$b" "$t" || true; done <"$WORK/copy-pairs.tsv"
  cmp_times+=("$(seconds "$start" "$EPOCHREALTIME")")

  # The delete phase alone: the check with --delete less the same check without.
  start=$EPOCHREALTIME
  "$CLI" "${ALL[@]}" "$copy/base" "$copy/target" >/dev/null 2>&1
  mid=$EPOCHREALTIME
  "$CLI" "${ALL[@]}" --delete "$copy/base" "$copy/target" >/dev/null 2>"$WORK/delete.err"
  end=$EPOCHREALTIME
  check=$(seconds "$start" "$mid")
  both=$(seconds "$mid" "$end")
  delete_times+=("$(awk -v a="$both" -v b="$check" 'BEGIN { printf "%.3f", a - b }')")
done
rm -rf "$copy"

t_cmp=$(printf '%s\n' "${cmp_times[@]}" | median)
t_delete=$(printf '%s\n' "${delete_times[@]}" | median)
echo "== $n files: $pairs pairs, $bytes bytes per side, median of $RUNS warm runs, seconds"
printf '%-44s %8s\n' "cmp -s on each pair, one after another" "$t_cmp"
printf '%-44s %8s  x%s of cmp\n' "pairsift-cli --delete, delete phase alone" "$t_delete" \
  "$(awk -v a="$t_delete" -v b="$t_cmp" 'BEGIN { printf "%.2f", a / b }')"
tail -n 2 "$WORK/delete.err"
