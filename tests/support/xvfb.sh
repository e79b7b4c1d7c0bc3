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
