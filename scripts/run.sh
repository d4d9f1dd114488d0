#!/usr/bin/env bash
# Builds Pairsift and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
exec build/src/cli/pairsift-cli "${@:---help}"
