#!/usr/bin/env bash
# Reads each window's caption as the window system receives it, which is what the
# title bar shows: Qt may add to the text that windowTitle() reports.
#   window_captions.sh DRIVER
set -uo pipefail
driver=$1
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
export LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb  # the real window system, whatever the test run set
names=$(xvfb-run -a -s "-screen 0 1024x800x24" bash -c '
  "$0" /tmp /tmp --captions >/dev/null 2>&1 & pid=$!
  for _ in $(seq 150); do
    xdotool search --name "^알림$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  for id in $(xdotool search --name "."); do xdotool getwindowname "$id"; done | sort -u
  kill "$pid"
' "$driver")
status=0
for expected in "Pairsift - 중복파일 제거 프로그램 - Ver1.0" "도움말 & Copyright" \
  "작업을 원하는 폴더를 선택하세요. ^^" "알림"; do
  if ! grep -qxF -- "$expected" <<<"$names"; then
    echo "no window captioned exactly: $expected"
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "captions seen:"
  printf '  %s\n' "$names"
else
  echo "4 passed, 0 failed"
fi
exit $status
