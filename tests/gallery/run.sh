#!/usr/bin/env bash
# Runs the widget gallery's headless script in a scratch directory and checks its shots
# against tests/e2e/pinned/gallery.sha256. Usage: run.sh GALLERY SCRIPT SHOT_PIXELS
set -u
gallery=$(realpath "$1")
script=$(realpath "$2")
shot_pixels=$(realpath "$3")
pin="$(cd "$(dirname "$0")/../e2e" && pwd)/pin.sh"
pinned="$(dirname "$pin")/pinned/gallery.sha256"

work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-gallery-XXXXXX")
if ! (cd "$work" && timeout 100 "$gallery" --headless --script "$script") >"$work/gallery-stdout.txt" 2>&1; then
  tail -n 20 "$work/gallery-stdout.txt"
  echo "gallery: the run failed; kept in $work"
  exit 1
fi
if ! bash "$pin" "$shot_pixels" "$work" "$pinned"; then
  echo "gallery: kept in $work"
  exit 1
fi
rm -rf "$work"
