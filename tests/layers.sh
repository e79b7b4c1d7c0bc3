#!/usr/bin/env bash
# Fails when SDL is included outside platform/ or when include/ includes anything of game/.
set -u
top=$1
status=0
# bench/bare holds bare SDL programs to measure the window against, and the SDL machine's
# own test drives it through SDL; neither is the game.
sdl=$(grep -rlE --exclude-dir=bare --exclude='platform_sdl_*' '#\s*include\s*[<"]SDL' "$top"/include "$top"/game \
  "$top"/tools "$top"/tests "$top"/bench 2>/dev/null)
if [ -n "$sdl" ]; then
  echo "SDL included outside platform/:"; echo "$sdl"; status=1
fi
enet=$(grep -rlE '#\s*include\s*[<"]enet/' "$top"/include "$top"/game "$top"/tools "$top"/tests "$top"/bench 2>/dev/null)
if [ -n "$enet" ]; then
  echo "ENet included outside platform/:"; echo "$enet"; status=1
fi
# The game's headers: its folders and the headers at its top.
names=$(cd "$top/game" && { ls -d */ | sed 's#/$#/#'; ls *.h 2>/dev/null; } | sed 's/\./\\./g' | paste -sd'|')
game=$(grep -rnE "#\s*include\s*\"(\.\./)*(game/|$names)" "$top"/include "$top"/platform 2>/dev/null)
if [ -n "$game" ]; then
  echo "include/ or platform/ reaches into game/:"; echo "$game"; status=1
fi
lib=$(grep -rnE '#\s*include\s*"(virtual|virtobj)/' "$top"/platform 2>/dev/null)
if [ -n "$lib" ]; then
  echo "platform/ includes the libraries above it:"; echo "$lib"; status=1
fi
[ $status -eq 0 ] && echo "layers: 1 passed, 0 failed" || echo "layers: 0 passed, 1 failed"
exit $status
