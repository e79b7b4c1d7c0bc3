#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build/bench" -DCMAKE_BUILD_TYPE=Release -DKVOR_TESTS=OFF -DKVOR_BENCH=ON >/dev/null
cmake --build "$top/build/bench" -j"$(nproc)"
for b in "$top"/build/bench/bench/kvor_bench*; do "$b" "$@"; done
