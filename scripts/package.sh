#!/usr/bin/env bash
# Builds the Debian package (build-package/pairsift_VERSION_ARCH.deb) and checks
# it: its files, the desktop entry, the AppStream metadata, the man pages and
# lintian. With --install (as root) it also installs the package, runs both
# programs from it and removes it again. With --from DIR it packages the programs
# of an existing Release build in DIR (the test command's, so that what is shipped
# is what was tested) instead of building its own.
set -euo pipefail
cd "$(dirname "$0")/.."

install=no
dir=build-package
while [ $# -gt 0 ]; do
  case $1 in
    --install) install=yes ;;
    --from) dir=$2; shift ;;
    *) echo "usage: scripts/package.sh [--install] [--from BUILD_DIR]" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh dpkg-dev desktop-file-utils appstream lintian man-db
if [ "$dir" = build-package ]; then
  cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF \
    -DPAIRSIFT_BUILD_BENCH=OFF -DPAIRSIFT_WERROR=ON >/dev/null
elif ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$dir/CMakeCache.txt"; then
  echo "scripts/package.sh: $dir is not a Release build" >&2
  exit 2
fi
cmake --build "$dir"
rm -f "$dir"/pairsift_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/pairsift_*.deb)
echo "package: $deb"

passed=0
failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@" >/tmp/pairsift-package-check.log 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    sed 's/^/  /' /tmp/pairsift-package-check.log
  fi
}

contents=$(dpkg-deb -c "$deb")
for file in usr/bin/pairsift usr/bin/pairsift-cli usr/share/applications/pairsift.desktop \
  usr/share/metainfo/io.github.pairsift.pairsift.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/pairsift.svg \
  usr/share/icons/hicolor/16x16/apps/pairsift.png usr/share/icons/hicolor/256x256/apps/pairsift.png \
  usr/share/man/man1/pairsift.1.gz usr/share/man/man1/pairsift-cli.1.gz \
  usr/share/bash-completion/completions/pairsift-cli \
  usr/share/doc/pairsift/copyright usr/share/doc/pairsift/changelog.Debian.gz; do
  check "the package holds /$file" grep -q " \./$file\$" <<<"$contents"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/pairsift.desktop"
check "appstreamcli validate" appstreamcli validate --no-net \
  "$root/usr/share/metainfo/io.github.pairsift.pairsift.metainfo.xml"
for page in pairsift pairsift-cli; do
  check "man -l $page.1" bash -c "man -l '$root/usr/share/man/man1/$page.1.gz' | grep -q 'SEE ALSO'"
done
check "the bash completion offers --format" bash -c \
  "grep -q -- '--format' '$root/usr/share/bash-completion/completions/pairsift-cli' &&
   bash -n '$root/usr/share/bash-completion/completions/pairsift-cli'"
check "lintian (no errors)" lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"

if [ "$install" = yes ]; then
  export DEBIAN_FRONTEND=noninteractive
  check "apt-get install ./$(basename "$deb")" apt-get install -y -qq "./$deb"
  check "pairsift-cli --version" bash -c '/usr/bin/pairsift-cli --version | grep -q "^pairsift-cli "'
  # Started under Xvfb, the window must still be running a second later.
  check "pairsift starts" bash -c 'QT_QPA_PLATFORM=xcb xvfb-run -a timeout 2 /usr/bin/pairsift; [ $? -eq 124 ]'
  check "apt-get remove pairsift" apt-get remove -y -qq pairsift
fi
echo "packaging: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
