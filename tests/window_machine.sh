#!/usr/bin/env bash
# The machine in a real window under Xvfb, with a window manager, driven through the X server:
# an instant click starts a game, PrintScreen writes indexed 320 x 200 PNGs, Alt+Enter goes
# fullscreen and back, and the pointer at the picture's corners is drawn on the screen's
# corner pixels at two scales. Usage: window_machine.sh KVOR.
set -u
kvor=$(realpath "$1")
passed=0
failed=0
check() {  # check WHAT CONDITION...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "window_machine: failed: $what"; fi
}
finish() {
  echo "window_machine: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}
for tool in Xvfb xdotool openbox pngcheck xwd xprop; do
  command -v "$tool" >/dev/null || { echo "window_machine: $tool is not installed"; failed=1; finish; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-machine-XXXXXX")
xvfb_pid=""
wm_pid=""
kvor_pid=""
cleanup() {
  [ -n "$kvor_pid" ] && kill "$kvor_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own.
. "$(dirname "$0")/support/xvfb.sh"
start_xvfb 141 200
[ -n "$display" ] || { echo "window_machine: no display could be started"; failed=1; finish; }
export DISPLAY=$display
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Fullscreen is the window manager's to grant. Without key bindings of its own, it takes no
# key from the game (its default config holds on to Print).
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard></keyboard><mouse></mouse></openbox_config>
XML
openbox --sm-disable --config-file "$work/rc.xml" >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

window=""
start_game() {  # start_game ARGS...: a fresh copy of the game directory, the window focused
  rm -rf "$work/game"
  mkdir -p "$work/game"
  cp -a "$(dirname "$kvor")"/. "$work/game"/
  rm -f "$work/game/kvor.cfg"
  open_game "$work/game" "$@" || { echo "window_machine: the window did not appear"; failed=1; finish; }
  xdotool windowactivate --sync "$window" 2>/dev/null
}
stop_game() {
  press Escape
  sleep 1.5
  press Escape
  for _ in $(seq 100); do kill -0 "$kvor_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$kvor_pid" 2>/dev/null; then
    kill "$kvor_pid"
    check "the game ends on Esc" false
  else
    wait "$kvor_pid"
    check "the game ends with status 0" test $? -eq 0
  fi
  kvor_pid=""
}
press() { xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"; }
size() { xdotool getwindowgeometry --shell "$window" | awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print w "x" h}'; }
shots() { grep -c 'kvor: screenshot' "$work/stderr.txt"; }
shot=""
shoot() {  # PrintScreen, then wait for its line on stderr; $shot is the file it names
  local before
  before=$(shots)
  xdotool key Print
  for _ in $(seq 50); do
    if [ "$(shots)" -gt "$before" ]; then
      shot=$(grep 'kvor: screenshot' "$work/stderr.txt" | tail -n 1 | sed 's/^kvor: screenshot //')
      case "$shot" in /*) ;; *) shot="$work/game/$shot" ;; esac
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Shoots until the picture holds still (a fade has ended) as something else than the shot
# named (if any), at most 15 s; $shot is the last.
settled() {
  local previous="" other=${1:-}
  for _ in $(seq 30); do
    shoot || return 1
    if [ -n "$previous" ] && cmp -s "$previous" "$shot" && { [ -z "$other" ] || ! cmp -s "$other" "$shot"; }; then
      return 0
    fi
    previous=$shot
    sleep 0.5
  done
  return 1
}
png_ok() { pngcheck -v "$1" 2>&1 | grep -q '320 x 200 image, 8-bit palette'; }
# The window's pixel at (x, y) as six hex digits, read from an xwd dump of it.
pixel() {
  local f="$work/window.xwd"
  xwd -id "$window" -silent >"$f" || return 1
  local header ncolors bpl
  word() { od -An -tu1 -j "$1" -N4 "$f" | awk '{print (($1 * 256 + $2) * 256 + $3) * 256 + $4}'; }
  header=$(word 0); ncolors=$(word 76); bpl=$(word 48)
  od -An -tx1 -j $(( header + ncolors * 12 + $2 * bpl + $1 * 4 )) -N4 "$f" | awk '{print $3 $2 $1}'
}

# ---- an instant click on "Uusi peli", screenshots, fullscreen and back -----------------
start_game
sleep 1
check "PrintScreen on the title" shoot
title=$shot
check "named kvor0001.png on stderr" grep -q 'kvor: screenshot .*kvor0001\.png$' "$work/stderr.txt"
check "kvor0001.png is an indexed 320 x 200 PNG" png_ok "$title"
press space
check "the menu comes and holds still" settled "$title"
menu=$shot
differ() { [ -s "$1" ] && [ -s "$2" ] && ! cmp -s "$1" "$2"; }
check "the menu is not the title" differ "$title" "$menu"
# "Uusi peli" is screen pixels 117-192 x 45-63; at 960 x 720 three columns and 3.6 rows each.
# The pointer first: a menu reads the pointer and then the buttons, so a move that came in
# between would meet the click's press at the old place.
xdotool mousemove --window "$window" 465 194
sleep 0.3
xdotool click 1
started=""
for _ in $(seq 20); do
  sleep 0.5
  shoot && differ "$menu" "$shot" && { started=1; break; }
done
check "the instant click started a game" test -n "$started"
check "the battle's shot is an indexed 320 x 200 PNG" png_ok "$shot"

before=$(size)
check "the window opens at 960x720" test "$before" = "960x720"
toggle() {
  local from t0 t1
  from=$(size)
  t0=$(date +%s%N)
  xdotool keydown alt key Return keyup alt
  for _ in $(seq 300); do [ "$(size)" != "$from" ] && break; sleep 0.01; done
  t1=$(date +%s%N)
  echo "window_machine: $from -> $(size) in $(( (t1 - t0) / 1000000 )) ms"
}
toggle
check "Alt+Enter: fullscreen at the display's size" test "$(size)" = "1280x1024"
sleep 0.5
check "PrintScreen in fullscreen" shoot
check "the fullscreen shot is an indexed 320 x 200 PNG" png_ok "$shot"
toggle
sleep 0.3
check "Alt+Enter again: back to the window's size" test "$(size)" = "$before"
stop_game

# ---- the pointer at the picture's corners, at two scales ---------------------------------
# Waits up to 3 s for the window's pixel at (x, y) to be black (is) or not (isnt).
black() {  # black is|isnt X Y
  local want=$1 v
  for _ in $(seq 15); do
    v=$(pixel "$2" "$3")
    if [ "$want" = is ] && [ "$v" = "000000" ]; then return 0; fi
    if [ "$want" = isnt ] && [ -n "$v" ] && [ "$v" != "000000" ]; then return 0; fi
    sleep 0.2
  done
  return 1
}
corners() {  # corners LABEL X0 Y0 X1 Y1: the picture's first and last window pixel
  local label=$1 x0=$2 y0=$3 x1=$4 y1=$5
  # Away from the corners nothing there is the pointer's black.
  xdotool mousemove --window "$window" $(( (x0 + x1) / 2 )) $(( (y0 + y1) / 2 ))
  check "$label: the top left corner is not black without the pointer" black isnt $(( x0 + 1 )) $(( y0 + 1 ))
  check "$label: the bottom right corner is not black without the pointer" black isnt $(( x1 - 1 )) $(( y1 - 1 ))
  xdotool mousemove --window "$window" "$x0" "$y0"
  check "$label: the pointer's hot spot on pixel (0, 0)" black is $(( x0 + 1 )) $(( y0 + 1 ))
  xdotool mousemove --window "$window" "$x1" "$y1"
  check "$label: the pointer's hot spot on pixel (319, 199)" black is $(( x1 - 1 )) $(( y1 - 1 ))
  check "$label: and it has left (0, 0)" black isnt $(( x0 + 1 )) $(( y0 + 1 ))
  # Over the bar beyond the corner the pointer stays on (319, 199).
  xdotool mousemove --window "$window" $(( x1 + 10 )) $(( y1 + 10 ))
  sleep 0.4
  check "$label: past the corner it stays there" black is $(( x1 - 1 )) $(( y1 - 1 ))
}
start_game
sleep 1
shoot
press space
settled "$shot"
corners "sharp 960x720" 0 0 959 719
stop_game
start_game --scale integer --window 1000x700
sleep 1
shoot
press space
settled "$shot"
corners "integer 1000x700" 20 50 979 649
stop_game
finish
