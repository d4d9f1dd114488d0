#!/usr/bin/env bash
# Builds Pairsift and starts its window. Arguments go to the program.
# Without a display it runs the same check with pairsift-cli instead:
#   scripts/run.sh BASE [TARGET]   on the folders given, or with none on a demo tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec build/src/ui/pairsift "$@"
fi

status=0
if [ $# -gt 0 ]; then
  build/src/cli/pairsift-cli -- "$@" || status=$?
else
  demo=$(mktemp -d)
  trap 'rm -rf "$demo"' EXIT
  mkdir -p "$demo/photos/2024" "$demo/backup/old"
  for i in 1 2 3; do head -c $((20000 * i)) /dev/urandom >"$demo/photos/2024/IMG_000$i.jpg"; done
  cp "$demo/photos/2024/IMG_0001.jpg" "$demo/backup/IMG_0001.jpg"
  cp "$demo/photos/2024/IMG_0003.jpg" "$demo/backup/old/copy of IMG_0003.jpg"
  echo "No display: the same check with pairsift-cli, on a demo tree in $demo" >&2
  build/src/cli/pairsift-cli "$demo/photos" "$demo/backup" || status=$?
fi
cat >&2 <<'TEXT'

To see the window, run this in a desktop session, or on this machine under Xvfb:
  xvfb-run -a build/src/ui/pairsift
TEXT
exit "$status"
