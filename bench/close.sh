#!/usr/bin/env bash
# How soon the program ends when its window is closed during a check: the real
# pairsift under Xvfb with a window manager (openbox), a check of a generated tree
# started as a user would (folder typed in, Enter), and the window closed as its
# close box does (wmctrl asks the window manager) some time into the check. Shows,
# for each run, whether the check was still reading then and how long the process
# took to end after the close was asked for.
#   bench/close.sh [FILES] [CLOSE_AFTER_MS] [RUNS]     (100000, 300, 5)
# COLD=1 empties the page cache before each run (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
files=${1:-100000}
after=${2:-300}
runs=${3:-5}

scripts/install-deps.sh xvfb xauth xdotool openbox wmctrl bc
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target pairsift pairsift-bench-tree >/dev/null

WORK=${WORK:-/tmp/pairsift-bench}
tree=$WORK/tree-$files
mkdir -p "$WORK"
[ -d "$tree" ] || build-bench/bench/pairsift-bench-tree "$tree" "$files" 42 >/dev/null

echo "window closed ${after} ms into a check of $files files$([ "${COLD:-0}" = 1 ] && echo ", cold")"
for run in $(seq "$runs"); do
  if [ "${COLD:-0}" = 1 ]; then
    sync
    echo 3 >/proc/sys/vm/drop_caches
  fi
  printf 'run %d: ' "$run"
  LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$WORK/data \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    program=$1 tree=$2 after=$3
    openbox >/dev/null 2>&1 & wm=$!
    sleep 1
    "$program" >/dev/null 2>&1 & pid=$!
    for _ in $(seq 100); do
      id=$(xdotool search --name "^Pairsift - " 2>/dev/null | head -n 1) && [ -n "$id" ] && break
      sleep 0.1
    done
    sleep 0.5
    wmctrl -l >/dev/null  # loaded before it is timed
    xdotool windowactivate --sync "$id"
    # The extensions edit and the base folder edit, where the window places them.
    xdotool mousemove --window "$id" 414 154 click 1 key ctrl+a type "txt exe bin dat log"
    xdotool mousemove --window "$id" 356 186 click 1 type "$tree"
    xdotool key Return
    sleep "$(echo "$after / 1000" | bc -l)"
    # Still reading: the characters it has read go on growing.
    read1=$(awk "/^rchar/ { print \$2 }" /proc/$pid/io)
    sleep 0.02
    read2=$(awk "/^rchar/ { print \$2 }" /proc/$pid/io)
    (sleep 20; kill $pid 2>/dev/null) </dev/null >/dev/null 2>&1 & guard=$!
    start=$EPOCHREALTIME
    wmctrl -i -c "$id"
    status=0
    wait $pid || status=$?
    end=$EPOCHREALTIME
    kill $guard 2>/dev/null || true
    kill $wm
    reading=$([ "$read2" -gt "$read1" ] && echo "during the check" || echo "after the check")
    printf "closed %s; exit %d, %.3f s after the close\n" "$reading" "$status" \
      "$(echo "$end - $start" | bc -l)"
  ' close "$PWD/build-bench/src/ui/pairsift" "$tree" "$after"
done
