#!/usr/bin/env bash
# How quickly a check stops on a slow share: the window's stop button and
# pairsift-cli's SIGINT, each some time into a check of a tree served by slowfs.
#   bench/stop.sh [FILES] [DELAY_MS] [STOP_AFTER_MS]     (as root: it mounts)
set -euo pipefail
files=${1:-3000}
delay=${2:-5}
after=${3:-1500}
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-bench
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF \
    -DPAIRSIFT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target pairsift-cli pairsift-bench-tree pairsift-bench-window >/dev/null
work=$(mktemp -d)
trap 'fusermount3 -u "$work/share" 2>/dev/null || true; rm -rf "$work"' EXIT
cc -O2 -Wall -o "$work/slowfs" "$here/../shared/tools/slowfs.c" $(pkg-config --cflags --libs fuse3)
"$build/bench/pairsift-bench-tree" "$work/tree" "$files" 7 >/dev/null
mkdir -p "$work/share"
"$work/slowfs" "$work/tree" "$work/share" "$delay"

echo "window: stop pressed ${after} ms into a check of $files files, ${delay} ms a request"
xvfb-run -a "$build/bench/pairsift-bench-window" "$work/share" 5 "$after" | grep -E "stopped|median"

# A background job of a script ignores SIGINT, so the stop is asked by SIGTERM.
echo "pairsift-cli: SIGTERM ${after} ms into the same check"
for run in 1 2 3 4 5; do
    "$build/src/cli/pairsift-cli" --image --video --audio --zip --ext "txt exe" --no-match-ext \
        "$work/share" >/dev/null 2>&1 &
    pid=$!
    sleep "$(echo "$after / 1000" | bc -l)"
    start=$(date +%s.%N)
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    end=$(date +%s.%N)
    printf 'run %d: exit %d, %.3f s after the signal\n' "$run" "$status" "$(echo "$end - $start" | bc -l)"
done
