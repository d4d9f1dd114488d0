#!/usr/bin/env bash
# Builds the Debian package (build-package/pairsift_VERSION_ARCH.deb) and checks
# it: its files, the desktop entry, the AppStream metadata, the man pages and
# lintian. With --install (as root) it also installs the package, runs both
# programs from it and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh dpkg-dev desktop-file-utils appstream lintian man-db
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAIRSIFT_BUILD_TESTS=OFF \
  -DPAIRSIFT_BUILD_BENCH=OFF -DPAIRSIFT_WERROR=ON >/dev/null
cmake --build build-package
rm -f build-package/pairsift_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/pairsift_*.deb)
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

if [ "${1:-}" = --install ]; then
  export DEBIAN_FRONTEND=noninteractive
  check "apt-get install ./$(basename "$deb")" apt-get install -y -qq "./$deb"
  check "pairsift-cli --version" bash -c '/usr/bin/pairsift-cli --version | grep -q "^pairsift-cli "'
  # Started under Xvfb, the window must still be running a second later.
  check "pairsift starts" bash -c 'QT_QPA_PLATFORM=xcb xvfb-run -a timeout 2 /usr/bin/pairsift; [ $? -eq 124 ]'
  check "apt-get remove pairsift" apt-get remove -y -qq pairsift
fi
echo "packaging: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
