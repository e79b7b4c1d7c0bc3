#!/usr/bin/env bash
# Runs one headless script in a fresh copy of the game directory, then its .check, if any;
# the session, recorded as it runs, must then play back in step.
# A .setup beside the script runs first in that copy (to lay out kvor.cfg or maps).
# The shots of a script that takes any are then checked against pinned/NAME.sha256 (pin.sh).
# Usage: run.sh KVOR SCRIPT SHOT_PIXELS. A line "# expect-status N" in the script sets the
# exit status expected (0 otherwise). The run's wall-clock milliseconds are left in
# e2e-elapsed-ms for the check. The copy of a failed run, with its shots, is kept and named.
set -u
kvor=$(realpath "$1")
script=$(realpath "$2")
shot_pixels=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$script" .script)
check="${script%.script}.check"
setup="${script%.script}.setup"
pinned="$here/pinned/$name.sha256"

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
started=$(date +%s%N)
(cd "$work" && timeout 240 "$work/$(basename "$kvor")" --headless --script "$script" --seed 1 \
  --record "$work/e2e-session.kvr") >"$work/e2e-stdout.txt" 2>"$work/e2e-stderr.txt"
status=$?
echo $(( ($(date +%s%N) - started) / 1000000 )) >"$work/e2e-elapsed-ms"
if [ "$status" -ne "$expect" ]; then
  failed="exit status $status, expected $expect"
elif [ -f "$check" ] && ! (cd "$work" && bash "$check") >"$work/e2e-check.txt" 2>&1; then
  failed="$(basename "$check") failed"
elif grep -q '^[[:space:]]*shot[[:space:]]' "$script" || [ -f "$pinned" ]; then
  if ! bash "$here/pin.sh" "$shot_pixels" "$work" "$pinned" >"$work/e2e-pinned.txt" 2>&1; then
    failed="shots differ from pinned/$name.sha256"
  fi
  [ "${KVOR_BLESS:-0}" = 1 ] && cat "$work/e2e-pinned.txt"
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
for f in e2e-stderr.txt e2e-check.txt e2e-pinned.txt; do
  if [ -s "$work/$f" ]; then
    echo "--- $f"
    tail -n 20 "$work/$f"
  fi
done
echo "kept in $work"
echo "e2e $name: 0 passed, 1 failed"
exit 1
