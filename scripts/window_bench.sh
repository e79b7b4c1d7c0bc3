#!/usr/bin/env bash
# Measures the game in a real window under Xvfb beside two bare SDL programs, all in one run:
# the share of a core each takes over the same stretch of time, the frames a second handed
# to the display and the longest gap between two of them.
# Usage: window_bench.sh GAME_DIR BARE_DIR [SECONDS]
#   GAME_DIR  a built game directory (kvor and its data); it is copied, never written
#   BARE_DIR  where bare_stream, bare_clear and libpresent_probe.so were built (bench/bare)
set -u
game=$(realpath "$1")
bare=$(realpath "$2")
seconds=${3:-10}
probe="$bare/libpresent_probe.so"
for tool in Xvfb xdotool awk; do command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }; done

work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-bench-XXXXXX")
xvfb_pid=""
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

for n in $(seq 150 200); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  export DISPLAY=":$n"
  break
done

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# measure NAME PID LOG: marks the log, samples the CPU over $seconds, prints one row.
measure() {
  local name=$1 pid=$2 log=$3
  local x0 p0 x1 p1
  x0=$(ticks "$xvfb_pid"); p0=$(ticks "$pid")
  kill -USR1 "$pid"
  sleep "$seconds"
  kill -USR1 "$pid"
  x1=$(ticks "$xvfb_pid"); p1=$(ticks "$pid")
  echo "$name|$(( p1 - p0 ))|$(( x1 - x0 ))" >>"$work/cpu.txt"
}

# report NAME LOG: the row from the CPU samples and the presents between the marks.
report() {
  local name=$1 log=$2
  IFS='|' read -r _ dp dx < <(grep -F "$name|" "$work/cpu.txt")
  awk -v name="$name" -v dp="$dp" -v dx="$dx" -v hz="$hz" -v s="$seconds" '
    $1 == "M" { m[nm++] = $2 } $1 == "P" { p[np++] = $2 }
    END {
      n = 0; gap = 0; last = -1; first = -1
      for (i = 0; i < np; ++i) {
        if (p[i] < m[0] || p[i] > m[1]) continue
        if (last >= 0 && p[i] - last > gap) gap = p[i] - last
        if (first < 0) first = p[i]
        last = p[i]; ++n
      }
      # Frames a second: the intervals between the first and the last frame of the stretch.
      fps = 0
      if (n > 1) fps = (n - 1) / ((last - first) / 1e9)
      printf "%-34s %6.1f %% %8.1f %% %8.2f %8.1f\n", name, 100 * dp / hz / s, 100 * dx / hz / s, fps, gap / 1e6
    }' "$log"
}

run_bare() {  # run_bare NAME DRIVER PROGRAM
  local name=$1 driver=$2 program=$3 log="$work/$1.log" pid
  env ${driver:+SDL_VIDEODRIVER=$driver} LD_PRELOAD="$probe" PROBE_LOG="$log" \
    "$bare/$program" $(( seconds + 3 )) 960 720 &
  pid=$!; pids+=("$pid")
  sleep 2
  measure "$name" "$pid" "$log"
  wait "$pid"
  report "$name" "$log"
}

press() { xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"; }

start_game() {  # start_game DIR LOG [ENV...]
  local dir=$1 log=$2; shift 2
  cp -a "$game"/. "$dir"/
  rm -f "$dir/kvor.cfg"
  (cd "$dir" && exec env "$@" LD_PRELOAD="$probe" PROBE_LOG="$log" ./kvor) >"$dir/out.txt" 2>&1 &
  game_pid=$!; pids+=("$game_pid")
}

printf "%-34s %8s %10s %8s %8s\n" "" "cpu" "Xvfb cpu" "fps" "gap ms"
run_bare "bare stream 320x200 (Xvfb)" "" bare_stream
run_bare "bare clear+present (Xvfb)" "" bare_clear
run_bare "bare stream 320x200 (dummy)" dummy bare_stream
run_bare "bare clear+present (dummy)" dummy bare_clear

# The game in the window: idle menu, the pointer moving over it, a two-player battle.
mkdir -p "$work/g1"
start_game "$work/g1" "$work/game.log"
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^KVOR$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 1.5; press space; sleep 3
measure "game: idle menu" "$game_pid" "$work/game.log"
( end=$(( $(date +%s) + seconds + 1 ))
  i=0
  while [ "$(date +%s)" -lt "$end" ]; do
    i=$(( (i + 7) % 400 ))
    xdotool mousemove --window "$window" $(( 200 + i )) $(( 150 + i )) 2>/dev/null
    sleep 0.005
  done ) &
mover=$!
sleep 0.5
measure "game: pointer over the menu" "$game_pid" "$work/game.log"
wait "$mover"
xdotool mousemove --window "$window" 950 700
press F1; sleep 2
xdotool keydown Up; xdotool keydown e
measure "game: two-player battle" "$game_pid" "$work/game.log"
xdotool keyup Up; xdotool keyup e
press Escape; sleep 2; press Escape
for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null
# One log, three stretches: each report takes its own pair of marks.
k=0
for name in "game: idle menu" "game: pointer over the menu" "game: two-player battle"; do
  k=$(( k + 1 ))
  awk -v k="$k" '$1 == "M" { ++m; if (m == 2 * k - 1 || m == 2 * k) print; next } { print }' \
    "$work/game.log" >"$work/part.log"
  report "$name" "$work/part.log"
done

# Fullscreen, granted by a window manager (when there is one), at the display's 1280 x 1024.
if command -v openbox >/dev/null && [ -z "${NO_FULLSCREEN:-}" ]; then
  printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/><mouse/></openbox_config>\n' \
    >"$work/rc.xml"
  openbox --sm-disable --config-file "$work/rc.xml" >/dev/null 2>&1 &
  pids+=("$!")
  sleep 1
  mkdir -p "$work/g3"
  start_game "$work/g3" "$work/full.log"
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^KVOR$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 1.5; press space; sleep 2.5
  # Alt+Enter, timed until the window has the display's size.
  t0=$(date +%s%N)
  xdotool keydown alt key Return keyup alt
  for _ in $(seq 300); do
    xdotool getwindowgeometry "$window" | grep -q 'Geometry: 1280x1024' && break
    sleep 0.005
  done
  t1=$(date +%s%N)
  sleep 1
  press F1; sleep 2
  xdotool keydown Up; xdotool keydown e
  measure "game: battle, fullscreen 1280x1024" "$game_pid" "$work/full.log"
  xdotool keyup Up; xdotool keyup e
  press Escape; sleep 2; press Escape
  for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null
  report "game: battle, fullscreen 1280x1024" "$work/full.log"
  echo "fullscreen toggle (Alt+Enter until the window has the display's size): $(( (t1 - t0) / 1000000 )) ms"
fi

# The dummy driver has no keyboard: the probe types Space on the title and F1 in the menu.
mkdir -p "$work/g2"
start_game "$work/g2" "$work/dummy.log" SDL_VIDEODRIVER=dummy PROBE_KEYS=1.5:44,4:58
sleep 7
measure "game: battle, dummy driver" "$game_pid" "$work/dummy.log"
kill "$game_pid"; wait "$game_pid" 2>/dev/null
report "game: battle, dummy driver" "$work/dummy.log"
