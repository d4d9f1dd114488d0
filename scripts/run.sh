#!/usr/bin/env bash
# Builds Pairsift and starts its window. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display to show the window on. On a headless machine, run it under Xvfb:" >&2
  echo "  xvfb-run -a build/src/ui/pairsift" >&2
  echo "or use the command-line front end: build/src/cli/pairsift-cli --help" >&2
  exit 1
fi
exec build/src/ui/pairsift "$@"
