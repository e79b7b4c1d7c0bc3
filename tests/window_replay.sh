#!/usr/bin/env bash
# A game played in a real window under Xvfb is kept as last.kvr beside kvor.cfg; it plays
# back headless in step and in the window until Esc. Usage: window_replay.sh KVOR.
set -u
kvor=$(realpath "$1")
. "$(dirname "$0")/support/xvfb.sh"
window_test_begin window_replay 141 210

cp -a "$(dirname "$kvor")"/. "$work"/
rm -f "$work/kvor.cfg" "$work/last.kvr"
exe="./$(basename "$kvor")"

# Starts the program in the work directory with the arguments given; waits for its window.
start() {
  open_game "$work" "$@" || result fail "the window did not appear"
}
# Keys are held a while, so that a screen still loading or fading on a busy machine sees them.
press() {
  xdotool keydown "$1"
  sleep "${2:-0.3}"
  xdotool keyup "$1"
}
# Esc until the program has ended: from the battle to the menu, and from the menu out.
leave() {
  for _ in $(seq 8); do
    kill -0 "$kvor_pid" 2>/dev/null || return
    press Escape 0.5
    sleep 1.5
  done
}
# Waits for the program to end; its status in $status.
finish() {
  status=""
  for _ in $(seq 150); do
    if ! kill -0 "$kvor_pid" 2>/dev/null; then
      wait "$kvor_pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || result fail "$1 did not end within 15 s"
  kvor_pid=""
}

# The title, a new game, player 1 drives and fires for a second, then Esc out.
start
sleep 1.5
press space 1
sleep 2.5
press F1 0.5
sleep 3
xdotool keydown Up Control_L
sleep 1
xdotool keyup Up Control_L
leave
finish "the game"
[ "$status" -eq 0 ] || result fail "the game ended with status $status"
[ -s "$work/last.kvr" ] || result fail "no last.kvr beside kvor.cfg"

out=$(cd "$work" && "$exe" --timedemo last.kvr 2>&1)
[ $? -eq 0 ] || result fail "the timedemo of last.kvr failed: $out"
echo "$out" | grep -qE '^[1-9][0-9]* frames, [0-9.]+ s, [0-9]+ frames per second$' ||
  result fail "the timedemo printed: $out"

# In the window: Space pauses it, Esc leaves it before its end, with status 0.
start --play last.kvr
sleep 1
press space
sleep 1
press Escape
finish "the playback"
[ "$status" -eq 0 ] || { tail -n 5 "$work/stderr.txt"; result fail "the playback ended with status $status"; }
result pass
