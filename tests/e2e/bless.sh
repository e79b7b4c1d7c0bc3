#!/usr/bin/env bash
# Re-pins every end-to-end shot (tests/e2e/*.script and the widget gallery) after a
# deliberate change, and prints each shot that changed, came or went. Run it on a built
# test tree: tests/e2e/bless.sh [BUILD_DIR], build/test by default.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$top/build/test}")
tool="$build/tests/shot_pixels"
for f in "$build/kvor/kvor" "$tool" "$build/tests/gallery/virtobj_gallery"; do
  [ -x "$f" ] || { echo "bless: $f is not built"; exit 1; }
done
export KVOR_BLESS=1
failed=0
for script in "$top"/tests/e2e/*.script; do
  out=$(bash "$top/tests/e2e/run.sh" "$build/kvor/kvor" "$script" "$tool") || { echo "$out"; failed=1; }
  grep -v '^e2e .*: 1 passed, 0 failed$' <<<"$out" || true
done
bash "$top/tests/gallery/run.sh" "$build/tests/gallery/virtobj_gallery" "$top/tests/gallery/gallery.script" "$tool" ||
  failed=1
[ "$failed" -eq 0 ] || { echo "bless: a script failed before its shots were pinned"; exit 1; }
git -C "$top" status --short -- tests/e2e/pinned
