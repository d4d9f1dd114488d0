#!/usr/bin/env bash
# Times pairsift-cli against fdupes, jdupes, rdfind and rmlint on real folders,
# warm, and prints each one's median time and peak resident memory:
#   bench/peers.sh [FOLDER...]      (default: /usr/share /usr/lib, and the 1M tree
#                                    of bench/io.sh million where it was made)
# pairsift-cli is given every extension found in the folder (and the same-extension
# switch off), so it looks at the files the others look at, bar those without one.
# Set RUNS (default 3), WORK for the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh fdupes jdupes rdfind rmlint time
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target pairsift-cli >/dev/null

RUNS=${RUNS:-3}
WORK=${WORK:-/tmp/pairsift-bench}
CLI=$PWD/build-bench/src/cli/pairsift-cli
folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
  folders=(/usr/share /usr/lib)
  [ -d "$WORK/tree-1000000" ] && folders+=("$WORK/tree-1000000")
fi
mkdir -p "$WORK"

# Median seconds and the largest peak memory (KiB) of RUNS runs, on one line.
run() {
  local times=() peak=0 out kib record
  record=$(mktemp)
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -o "$record" -f '%e %M' "$@" >/dev/null 2>&1 || true
    out=$(tail -n 1 "$record")
    times+=("${out% *}")
    kib=${out#* }
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  rm -f "$record"
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')" "$peak"
}

for folder in "${folders[@]}"; do
  files=$(find "$folder" -type f | wc -l)
  exts=$(find "$folder" -type f -name '*.*' -printf '%f\n' | sed 's/.*\.//' | grep -v '[[:space:]]' |
    tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  find "$folder" -type f -exec cat {} + >/dev/null 2>&1 || true  # warm
  echo "== $folder ($files files), median of $RUNS warm runs"
  printf '%-12s %9s %10s %12s\n' tool seconds "peak MB" "bytes/file"
  scratch=$(mktemp -d "$WORK/peers.XXXXXX")
  for tool in pairsift fdupes jdupes rdfind rmlint; do
    case $tool in
      pairsift) cmd=("$CLI" --image --video --audio --zip --ext "$exts" --no-match-ext "$folder") ;;
      fdupes) cmd=(fdupes -r -q "$folder") ;;
      jdupes) cmd=(jdupes -r -q "$folder") ;;
      rdfind) cmd=(rdfind -makeresultsfile false -outputname /dev/null "$folder") ;;
      # rmlint replaces its output file by a new one: never name a device.
      rmlint) cmd=(rmlint -o "fdupes:$scratch/rmlint.out" -T df "$folder") ;;
    esac
    read -r secs kib < <(cd "$scratch" && run "${cmd[@]}")
    printf '%-12s %9s %10.1f %12.0f\n' "$tool" "$secs" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" \
      "$(awk -v k="$kib" -v n="$files" 'BEGIN { print k * 1024 / n }')"
  done
  rm -rf "$scratch"
done
