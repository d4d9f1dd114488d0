#!/usr/bin/env bash
# Times pairsift-cli against the I/O floor (sample_read -c from TOOLS, else
# bench/FloorReader.cpp: the walk and one read of each sample that shares its
# size, serial, or with -t N reading threads)
# in one hyperfine run per figure, and prints the ratios:
#   - warm: the 100,000-file tree and a 3,000-file media tree, page cache full;
#   - cold: the 100,000-file tree with the page cache dropped before each run (root);
#   - share: the media tree, and the same files in five folders a side, served by
#     slowfs answering each request after 1 ms
#     (slowfs.c from TOOLS; skipped with a message where it is not there);
#   - million: a 1,000,000-file tree (about 14 GB, made once and kept in WORK),
#     warm, with the peak memory of the check per listed file.
# Each warm set ends with the check's peak resident memory per listed file.
#   bench/io.sh [warm|cold|share|million|all]      (default: all but million)
# Set RUNS (default 7; RUNS_MILLION, default 3, for the 1M tree), WORK for the
# scratch folder, TOOLS for ../shared/tools.
# The walk alone is timed as a check that selects nothing (it ends with a notice).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh hyperfine fuse3 libfuse3-dev pkg-config time
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target pairsift-cli pairsift-bench-tree pairsift-bench-floor >/dev/null

RUNS=${RUNS:-7}
WORK=${WORK:-/tmp/pairsift-bench}
TOOLS=${TOOLS:-$PWD/../shared/tools}
CLI=$PWD/build-bench/src/cli/pairsift-cli
GEN=$PWD/build-bench/bench/pairsift-bench-tree
FLOOR=$PWD/build-bench/bench/pairsift-bench-floor
ALL=(--image --video --audio --zip --ext "txt exe" --no-match-ext)
what=${1:-all}
mkdir -p "$WORK"
if [ -f "$TOOLS/slowfs.c" ]; then
  cc -O2 -Wall -o "$WORK/slowfs" "$TOOLS/slowfs.c" $(pkg-config --cflags --libs fuse3)
fi
# The measuring tools' own floor, where they are at hand; else ours stands in.
if [ -f "$TOOLS/sample_read.c" ]; then
  cc -O2 -Wall -pthread -o "$WORK/sample_read" "$TOOLS/sample_read.c"
  SERIAL="$WORK/sample_read -q -c"
  PARALLEL="$WORK/sample_read -q -c -t 8"
else
  SERIAL="$FLOOR -c"
  PARALLEL="$FLOOR -c -t 8"
fi
# Made under a temporary name and renamed when whole: an interrupted run leaves
# no half tree to be measured next time.
make_tree() {  # make_tree NAME COUNT SEED [--media]
  local tree=$WORK/$1
  if [ ! -d "$tree" ]; then
    rm -rf "$tree.part"
    "$GEN" "$tree.part" "${@:2}" >/dev/null
    mv "$tree.part" "$tree"
  fi
}
make_tree tree-100000 100000 42
make_tree media-3000 3000 7 --media
# The same files in five folders a side, a few hundred files each: a share's walk
# is then a few long folders, not many short ones.
make_tree media-wide-3000 3000 7 --media --wide

# Median seconds of each command, from hyperfine's JSON, in the order given.
measure() {  # measure PREPARE CMD...
  local prepare=$1
  shift
  local json=$WORK/hyperfine.json
  local args=(-N -i -r "$RUNS" --export-json "$json")
  if [ -n "$prepare" ]; then args+=(--prepare "$prepare"); else args+=(-w 1); fi
  hyperfine "${args[@]}" "$@" >/dev/null
  python3 -c 'import json,sys; print(" ".join("%.3f" % r["median"] for r in json.load(open(sys.argv[1]))["results"]))' "$json"
  # Then the slowest run of each, for goals that must hold in every run.
  python3 -c 'import json,sys; print(" ".join("%.3f" % max(r["times"]) for r in json.load(open(sys.argv[1]))["results"]))' "$json"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() { printf '%-46s %8s s  x%s\n' "$1" "$2" "$(ratio "$2" "$3")"; }
quote() { printf '%q ' "$@"; }

run_set() {  # run_set TITLE PREPARE TREE
  local title=$1 prepare=$2 tree=$3
  local floor floor8 cli serial find walk cli_slowest
  {
    read -r floor floor8 cli serial find walk
    read -r _ _ cli_slowest _
  } < <(measure "$prepare" \
    "$SERIAL $tree" "$PARALLEL $tree" \
    "$(quote "$CLI" "${ALL[@]}" "$tree")" "$(quote "$CLI" "${ALL[@]}" --io-threads 1 "$tree")" \
    "find $tree -type f -printf %s\\n" \
    "$(quote "$CLI" --no-image --no-video --no-zip --ext zzz "$tree")")
  echo "== $title: median of $RUNS runs, ratio to the serial floor"
  row "$(basename "${SERIAL%% *}") -c (serial floor)" "$floor" "$floor"
  row "$(basename "${PARALLEL%% *}") -c -t 8 (parallel floor)" "$floor8" "$floor"
  row "pairsift-cli (default readers)" "$cli" "$floor"
  row "pairsift-cli, its slowest run" "$cli_slowest" "$floor"
  row "pairsift-cli --io-threads 1" "$serial" "$floor"
  echo "-- the walk alone, ratio to find"
  row "find -type f -printf %s" "$find" "$find"
  row "pairsift walk (a check that selects nothing)" "$walk" "$find"
}

# The check's peak resident memory, and per file the walk lists.
memory() {  # memory TREE
  local tree=$1 kib files
  kib=$(/usr/bin/time -f %M "$CLI" "${ALL[@]}" "$tree" 2>&1 >/dev/null | tail -n 1)
  files=$(find "$tree" -type f | wc -l)
  printf '%-46s %8.1f MB  %s bytes per listed file (%s files)\n' "pairsift-cli peak memory" \
    "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$kib" -v n="$files" 'BEGIN { printf "%.0f", k * 1024 / n }')" "$files"
}

if [ "$what" = warm ] || [ "$what" = all ]; then
  for tree in "$WORK/tree-100000" "$WORK/media-3000"; do
    find "$tree" -type f -exec cat {} + >/dev/null
    run_set "warm, ${tree##*/}" "" "$tree"
    memory "$tree"
  done
fi
if [ "$what" = million ]; then
  make_tree tree-1000000 1000000 42
  RUNS=${RUNS_MILLION:-3} run_set "warm, tree-1000000" "" "$WORK/tree-1000000"
  memory "$WORK/tree-1000000"
fi
if [ "$what" = cold ] || [ "$what" = all ]; then
  run_set "cold, tree-100000" "sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'" "$WORK/tree-100000"
fi
if { [ "$what" = share ] || [ "$what" = all ]; } && [ ! -x "$WORK/slowfs" ]; then
  echo "== 1 ms share: skipped, no slowfs.c in $TOOLS"
elif [ "$what" = share ] || [ "$what" = all ]; then
  share=$WORK/share
  mkdir -p "$share"
  remount="sh -c 'fusermount3 -u $share 2>/dev/null; $WORK/slowfs $WORK/media-3000 $share 1; sleep 0.3'"
  run_set "1 ms share, media-3000 (a fresh mount for each run)" "$remount" "$share"
  remount="sh -c 'fusermount3 -u $share 2>/dev/null; $WORK/slowfs $WORK/media-wide-3000 $share 1; sleep 0.3'"
  run_set "1 ms share, media-wide-3000 (five folders a side)" "$remount" "$share"
  fusermount3 -u "$share"
fi
