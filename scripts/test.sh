#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors,
# and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build/test" -DCMAKE_BUILD_TYPE=Debug -DKVOR_SANITIZE=ON -DKVOR_TESTS=ON -DKVOR_WERROR=ON >/dev/null
cmake --build "$top/build/test" -j"$(nproc)"
cd "$top/build/test"
ctest --output-on-failure -j"$(nproc)" --timeout 300
