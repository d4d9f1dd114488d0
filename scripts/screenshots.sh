#!/usr/bin/env bash
# Takes the README's pictures of the real windows under Xvfb with a small window
# manager (openbox), so that the title bar shows each caption and the icon:
# docs/main-window.png (after a check with results) and docs/help-window.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh imagemagick x11-utils openbox
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target pairsift-screenshot-driver

demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/사진/2023" "$demo/사진/2024" "$demo/백업/휴가" "$demo/백업/old"
for i in 1 2 3 4 5 6; do
  head -c $((40000 * i + 1234)) /dev/urandom >"$demo/사진/2023/IMG_00$i.jpg"
done
head -c 2048000 /dev/urandom >"$demo/사진/2024/clip.mp4"
head -c 9000 /dev/urandom >"$demo/사진/2024/notes.zip"
cp "$demo/사진/2023/IMG_001.jpg" "$demo/백업/휴가/바다.jpg"
cp "$demo/사진/2023/IMG_003.jpg" "$demo/백업/휴가/IMG_003.jpg"
cp "$demo/사진/2023/IMG_003.jpg" "$demo/백업/old/IMG_003 (2).jpg"
cp "$demo/사진/2024/clip.mp4" "$demo/백업/clip-copy.mp4"
cp "$demo/사진/2024/notes.zip" "$demo/백업/old/notes.zip"

mkdir -p docs
shoot() {  # shoot OUT.png WINDOW-TITLE [driver options]
  local out=$1 title=$2
  shift 2
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x900x24" bash -c '
    openbox >/dev/null 2>&1 & wm=$!
    sleep 1
    "$0" "$1" "$2" "${@:5}" & pid=$!
    sleep 3
    id=$(xwininfo -root -tree | grep -F "\"$3\"" | awk "{ print \$1 }" | head -n 1)
    # The frame the window manager put around the window: title bar and icon too.
    frame=$(xwininfo -tree -id "$id" | awk "/Parent window id/ { print \$4 }")
    import -window "$frame" "$4"
    kill $pid $wm' build/tests/pairsift-screenshot-driver "$demo/사진" "$demo/백업" "$title" "$out" "$@"
  echo "wrote $out"
}
shoot docs/main-window.png "Pairsift - 중복파일 제거 프로그램 - Ver1.0"
shoot docs/help-window.png "도움말 & Copyright" --help-window
