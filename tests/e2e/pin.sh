#!/usr/bin/env bash
# Checks the shots (*.png) in DIR against their pinned hashes, one "HASH  NAME" line each,
# in PINNED. A hash covers what a shot shows, its size, pixels and colour table (as
# shot_pixels writes them), not the PNG's bytes. A shot changed, added or gone fails,
# with one line naming each. With KVOR_BLESS=1 writes PINNED instead, and names the same.
# Usage: pin.sh SHOT_PIXELS DIR PINNED
set -u
tool=$1
dir=$2
pinned=$3
name=$(basename "$pinned" .sha256)

actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
for shot in $(cd "$dir" && ls -1 -- *.png 2>/dev/null | LC_ALL=C sort); do
  if ! hash=$("$tool" "$dir/$shot" | sha256sum); then
    echo "$name: $shot is no palette PNG"
    exit 1
  fi
  printf '%s  %s\n' "${hash%% *}" "$shot" >>"$actual"
done

# What differs between the pinned list and this run, one line a shot.
changes() {
  local before=$1 after=$2
  join -j 2 -a 1 -a 2 -e none -o 0,1.1,2.1 <(sort -k 2 "$before") <(sort -k 2 "$after") |
    while read -r shot old new; do
      if [ "$old" = none ]; then
        echo "$name: $shot is new"
      elif [ "$new" = none ]; then
        echo "$name: $shot is gone"
      elif [ "$old" != "$new" ]; then
        echo "$name: $shot changed"
      fi
    done
}

if [ "${KVOR_BLESS:-0}" = 1 ]; then
  before=$pinned
  [ -f "$pinned" ] || before=/dev/null
  changes "$before" "$actual"
  cp "$actual" "$pinned"
  exit 0
fi
if [ ! -f "$pinned" ]; then
  echo "$name: no pinned hashes in $pinned (tests/e2e/bless.sh writes them)"
  exit 1
fi
report=$(changes "$pinned" "$actual")
if [ -n "$report" ]; then
  echo "$report"
  echo "$name: the shots differ from those pinned (tests/e2e/bless.sh re-pins after a deliberate change)"
  exit 1
fi
exit 0
