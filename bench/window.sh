#!/usr/bin/env bash
# Times the first check in a newly started window (under Xvfb), from the click on
# the start button to "검사 작업 완료 !", against the same check by pairsift-cli,
# and the batch delete of 100 pairs of 20 MiB in the window and in pairsift-cli
# against cat of both sides, all warm:
#   bench/window.sh [check|delete|all]      (default: all)
# Set RUNS (default 7), WORK for the scratch folder. The check's tree is made by
# bench/TreeGenerator.cpp with a fixed seed: 200,000 files, which list about
# 25,000 pairs (50,000 rows), so the window's list is part of what is timed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh hyperfine xvfb xauth
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target pairsift-cli pairsift-bench-tree pairsift-bench-window >/dev/null

RUNS=${RUNS:-7}
WORK=${WORK:-/tmp/pairsift-bench}
CLI=$PWD/build-bench/src/cli/pairsift-cli
GEN=$PWD/build-bench/bench/pairsift-bench-tree
WINDOW=$PWD/build-bench/bench/pairsift-bench-window
ALL=(--image --video --audio --zip --ext "txt exe" --no-match-ext)
what=${1:-all}
mkdir -p "$WORK"

median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
seconds() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f", e - s }'; }

if [ "$what" = check ] || [ "$what" = all ]; then
  tree=$WORK/tree-200000
  [ -d "$tree" ] || "$GEN" "$tree" 200000 42 >/dev/null
  find "$tree" -type f -exec cat {} + >/dev/null
  cli=() window=() cpu=()
  for _ in $(seq "$RUNS"); do
    # One after the other in each round, so that both meet the same machine.
    start=$EPOCHREALTIME
    "$CLI" "${ALL[@]}" "$tree" >/dev/null 2>&1
    cli+=("$(seconds "$start" "$EPOCHREALTIME")")
    run=$(xvfb-run -a "$WINDOW" "$tree" 1 | grep '^run 1:')
    window+=("$(awk '{ print $3 }' <<<"$run")")
    cpu+=("$(awk '{ print $(NF - 2) }' <<<"$run")")
  done
  t_cli=$(printf '%s\n' "${cli[@]}" | median)
  t_window=$(printf '%s\n' "${window[@]}" | median)
  t_cpu=$(printf '%s\n' "${cpu[@]}" | median)
  echo "== first check after start, tree-200000, median of $RUNS warm runs, seconds"
  printf '%-44s %8s\n' "pairsift-cli" "$t_cli"
  printf '%-44s %8s  x%s of the CLI\n' "window, first check (a new process each run)" \
    "$t_window" "$(ratio "$t_window" "$t_cli")"
  printf '%-44s %8s\n' "window thread's CPU time in that check" "$t_cpu"
  echo "window runs: ${window[*]}"
  echo "cli runs:    ${cli[*]}"
fi

if [ "$what" = delete ] || [ "$what" = all ]; then
  big=$WORK/big-100x20M
  if [ ! -d "$big/base" ]; then
    mkdir -p "$big/base"
    for i in $(seq -w 0 99); do head -c 20971520 /dev/urandom >"$big/base/f$i.bin"; done
  fi
  cat_t=() cli_t=() window_t=()
  for _ in $(seq "$RUNS"); do
    rm -rf "$big/target"
    cp -a "$big/base" "$big/target"
    cat "$big"/base/* "$big"/target/* >/dev/null
    start=$EPOCHREALTIME
    cat "$big"/base/* "$big"/target/* >/dev/null
    cat_t+=("$(seconds "$start" "$EPOCHREALTIME")")
    # The delete phase: the check with --delete less the same check without.
    start=$EPOCHREALTIME
    "$CLI" --ext bin "$big/base" "$big/target" >/dev/null 2>&1
    mid=$EPOCHREALTIME
    "$CLI" --ext bin --delete "$big/base" "$big/target" >/dev/null 2>&1
    end=$EPOCHREALTIME
    cli_t+=("$(awk -v s="$start" -v m="$mid" -v e="$end" 'BEGIN { printf "%.3f", (e - m) - (m - s) }')")
    rm -rf "$big/target"
    cp -a "$big/base" "$big/target"
    cat "$big"/base/* "$big"/target/* >/dev/null
    window_t+=("$(xvfb-run -a "$WINDOW" --delete "$big/base" "$big/target" |
      awk '/^delete phase/ { print $3 }')")
  done
  rm -rf "$big/target"
  t_cat=$(printf '%s\n' "${cat_t[@]}" | median)
  t_cli=$(printf '%s\n' "${cli_t[@]}" | median)
  t_window=$(printf '%s\n' "${window_t[@]}" | median)
  echo "== batch delete, 100 pairs of 20 MiB, median of $RUNS warm runs, seconds"
  printf '%-44s %8s\n' "cat of both sides" "$t_cat"
  printf '%-44s %8s  x%s of cat\n' "pairsift-cli --delete, delete phase" "$t_cli" "$(ratio "$t_cli" "$t_cat")"
  printf '%-44s %8s  x%s of cat\n' "window, batch delete" "$t_window" "$(ratio "$t_window" "$t_cat")"
fi
