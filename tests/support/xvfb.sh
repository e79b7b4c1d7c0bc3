# The window tests' own X server, sourced by them: start_xvfb FIRST LAST starts Xvfb on the
# first free display number in FIRST..LAST that answers a client, and sets `display` and
# `xvfb_pid` (both empty when none came up). The caller ends the server at its exit.
start_xvfb() {
  display=""
  xvfb_pid=""
  local n ready
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    # Ready when a client can talk to it, not merely when its socket exists; another test
    # may take the number meanwhile.
    ready=""
    for _ in $(seq 100); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        ready=1
        break
      fi
      sleep 0.1
    done
    if [ -n "$ready" ]; then
      display=":$n"
      return 0
    fi
    xvfb_pid=""
  done
  return 1
}

# open_game DIR ARGS...: starts the game (`kvor`, copied into DIR) there with ARGS, its
# output in $work/stdout.txt and stderr.txt, and waits for its window to show. Sets
# `kvor_pid` and `window`, focused; fails (the game's errors printed) when no window came.
open_game() {
  local dir=$1
  shift
  (cd "$dir" && exec "./$(basename "$kvor")" "$@") >"$work/stdout.txt" 2>"$work/stderr.txt" &
  kvor_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^KVOR$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$kvor_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || { cat "$work/stderr.txt"; return 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null
  return 0
}

# The start of a window test called `name` (the closing line's word): result pass|fail WHY
# prints the closing line and leaves; the tools are checked; `work` is a fresh directory;
# an X server of its own from display FIRST..LAST; at exit the game (kvor_pid), the server
# and the directory go.
window_test_begin() {
  test_name=$1
  result() {
    if [ "$1" = pass ]; then echo "$test_name: 1 passed, 0 failed"; exit 0; fi
    echo "$test_name: $2"
    echo "$test_name: 0 passed, 1 failed"
    exit 1
  }
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || result fail "$tool is not installed"
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-$test_name-XXXXXX")
  kvor_pid=""
  cleanup() {
    [ -n "$kvor_pid" ] && kill "$kvor_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
  }
  trap cleanup EXIT
  start_xvfb "$2" "$3" || result fail "no display could be started"
  export DISPLAY=$display
  # The X and SDL libraries keep some memory to the end on purpose; that is not ours to report.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}
