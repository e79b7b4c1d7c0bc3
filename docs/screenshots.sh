#!/usr/bin/env bash
# Makes the README's pictures with the headless runner: docs/screenshots.sh [GAME_DIR].
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "${1:-$docs/../build/release/kvor}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$game"/. "$work"/
# Three players on "Metsän siimes" (the eighth map), player 2 with 3 energy left.
printf '\x00\x03\x07\x00\x00\x01\x01\x01\x00\x0f\x2c\x01\x01\x01\x01\x01' > "$work/kvor.cfg"
printf '\x48\x00\x12\x00\x18\x00\x50\x00\x20\x00\x26\x00\x4b\x00\x1f\x00\x25\x00' >> "$work/kvor.cfg"
printf '\x4d\x00\x21\x00\x27\x00\x36\x00\x56\x00\x24\x00\x1d\x00\x38\x00\x32\x00' >> "$work/kvor.cfg"
printf '\x4b\x00\x03\x00\x4b\x00\x00\x01\x02\x00\x00\x00\x00' >> "$work/kvor.cfg"
(cd "$work" && ./kvor --headless --script "$docs/screenshots.script" --seed 4)
(cd "$work" && ./kvor --headless --script "$docs/editor.script" --seed 4 --edit maps/rintama.map)
cp "$work"/menu.png "$work"/battle.png "$work"/settings.png "$work"/editor.png "$docs"/
