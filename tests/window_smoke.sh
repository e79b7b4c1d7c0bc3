#!/usr/bin/env bash
# A real window under Xvfb: it must open, take Space and Esc through the X server and end
# with status 0 within a few seconds. Usage: window_smoke.sh KVOR.
set -u
kvor=$(realpath "$1")
. "$(dirname "$0")/support/xvfb.sh"
window_test_begin window_smoke 71 140

cp -a "$(dirname "$kvor")"/. "$work"/
rm -f "$work/kvor.cfg"
open_game "$work" || result fail "the window did not appear"

# Keys are held a little, so that a screen busy fading still sees them in its key table.
press() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
}
sleep 1
press space
sleep 2
press Escape

status=""
for _ in $(seq 100); do
  if ! kill -0 "$kvor_pid" 2>/dev/null; then
    wait "$kvor_pid"
    status=$?
    break
  fi
  sleep 0.1
done
if [ -z "$status" ]; then
  result fail "the program did not end within 10 s of Esc"
fi
kvor_pid=""
if [ "$status" -ne 0 ]; then
  tail -n 20 "$work/stderr.txt"
  result fail "the program ended with status $status"
fi
result pass
