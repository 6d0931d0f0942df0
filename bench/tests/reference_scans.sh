#!/usr/bin/env bash
# The benchmark's reference under Xvfb: the code it shows scans, and the frame log it
# writes names a code in its frames.
#   reference_scans.sh REFERENCE SCREENSHOTS
set -euo pipefail
reference="$1"
screenshots="$2"
# On X, libxkbcommon copies its keymap names with strndup from buffers that end without a
# NUL; AddressSanitizer's strict string checks take that bounded read for an overflow.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The screenshot is taken once the reference has drawn a frame with its code (its frame
# log says so), and the screenshot tool is stopped once it has written one; however
# long a loaded machine takes for either, the test's own time-out bounds the whole.
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  TARVO_FRAME_LOG="$3/frames" "$1" >"$3/log" 2>&1 &
  pid=$!
  until grep -q " [0-9a-f]\+$" "$3/frames" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 0.1
  done
  "$2" "$3/shots" 1 >"$3/shots.log" 2>&1 &
  shooter=$!
  until grep -q "point-0001.png" "$3/shots.log" 2>/dev/null; do
    kill -0 "$shooter" 2>/dev/null || break
    sleep 0.1
  done
  kill "$shooter" "$pid" 2>/dev/null || true' run "$reference" "$screenshots" "$work"
code=$(zbarimg --raw -q "$work"/shots/*.png 2>/dev/null | head -n 1 || true)
case "$code" in
  https://check.tarvo.kz/s/reference/*) ;;
  *) echo "the reference's screen has no code that scans (read: '$code')"; cat "$work/log"; exit 1 ;;
esac
if ! grep -q ' [0-9a-f]\+$' "$work/frames"; then
  echo "the frame log names no code:"; head "$work/frames"; exit 1
fi
echo "scanned: $code"
