#!/usr/bin/env bash
# Runs one headless script in a fresh copy of the game directory, then its .check, if any;
# the session, recorded as it runs, must then play back in step.
# A .setup beside the script runs first in that copy (to lay out kvor.cfg or maps).
# Usage: run.sh KVOR SCRIPT. A line "# expect-status N" in the script sets the exit status
# expected (0 otherwise). The copy of a failed run, with its shots, is kept and named.
set -u
kvor=$(realpath "$1")
script=$(realpath "$2")
name=$(basename "$script" .script)
check="${script%.script}.check"
setup="${script%.script}.setup"

work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-e2e-$name-XXXXXX")
cp -a "$(dirname "$kvor")"/. "$work"/
rm -f "$work/kvor.cfg"

expect=$(sed -n 's/^#[[:space:]]*expect-status[[:space:]]\+\([0-9]\+\).*/\1/p' "$script" | head -n 1)
expect=${expect:-0}

failed=""
if [ -f "$setup" ] && ! (cd "$work" && bash "$setup") >"$work/e2e-setup.txt" 2>&1; then
  echo "e2e $name: $(basename "$setup") failed"; cat "$work/e2e-setup.txt"
  echo "e2e $name: 0 passed, 1 failed"
  exit 1
fi
(cd "$work" && timeout 240 "$work/$(basename "$kvor")" --headless --script "$script" --seed 1 \
  --record "$work/e2e-session.kvr") >"$work/e2e-stdout.txt" 2>"$work/e2e-stderr.txt"
status=$?
if [ "$status" -ne "$expect" ]; then
  failed="exit status $status, expected $expect"
elif [ -f "$check" ]; then
  if ! (cd "$work" && bash "$check") >"$work/e2e-check.txt" 2>&1; then
    failed="$(basename "$check") failed"
  fi
fi
if [ -z "$failed" ] && [ "$status" -eq 0 ] &&
  ! (cd "$work" && timeout 60 "$work/$(basename "$kvor")" --timedemo "$work/e2e-session.kvr") \
    >"$work/e2e-replay.txt" 2>&1; then
  failed="the recorded session did not play back in step: $(tail -n 1 "$work/e2e-replay.txt")"
fi

if [ -z "$failed" ]; then
  rm -rf "$work"
  echo "e2e $name: 1 passed, 0 failed"
  exit 0
fi
echo "e2e $name: $failed"
for f in e2e-stderr.txt e2e-check.txt; do
  if [ -s "$work/$f" ]; then
    echo "--- $f"
    tail -n 20 "$work/$f"
  fi
done
echo "kept in $work"
echo "e2e $name: 0 passed, 1 failed"
exit 1
