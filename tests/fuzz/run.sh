#!/usr/bin/env bash
# Runs one libFuzzer harness over its corpus, then lets it search for SECONDS more.
# New inputs and any finding go under WORK, never into the corpus in the source tree.
# usage: run.sh HARNESS CORPUS WORK SECONDS
set -euo pipefail
harness=$1 seconds=$4
mkdir -p "$3/new" "$3/findings"
# Absolute, since the harnesses work inside a scratch directory of their own.
corpus=$(realpath "$2") work=$(realpath "$3")
exec "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$work/new" "$corpus"
