#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, if any
# is missing. Extra package names given as arguments are installed as well.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang-format clang libclang-rt-14-dev help2man
  libgtest-dev libgmock-dev libbenchmark-dev libxxhash-dev liburing-dev
  qt6-base-dev qt6-translations-l10n fonts-nanum xdg-utils
  xvfb xauth xdotool dbus-daemon
  bindfs e2fsprogs btrfs-progs xfsprogs util-linux fuse3 libfuse3-dev pkg-config bash-completion python3
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
