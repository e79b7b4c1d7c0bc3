#!/usr/bin/env bash
# Builds the game and starts it in a window. Arguments go to the game (e.g. --seed 5).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DKVOR_TESTS=OFF >/dev/null
cmake --build "$top/build/release" -j"$(nproc)"
cd "$top/build/release/kvor"
exec ./kvor "$@"
