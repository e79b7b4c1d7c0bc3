#!/usr/bin/env bash
# The map tools from the command line: --check-map and --render-map run without a window,
# take paths from where they were started, and give their exit statuses.
set -u
kvor=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() { if ! eval "$2"; then echo "cli_maps: $1"; fail=1; fi; }

cp "$(dirname "$kvor")"/maps/areena.map "$(dirname "$kvor")"/maps/labyr.map .
printf 'KVOR 1.0 MAP\r\nSURFACE\r\n9\r\nEND\r\n' > broken.map
printf 'not a map\r\n' > text.txt

"$kvor" --check-map areena.map labyr.map > shipped.txt 2>&1; status=$?
check "shipped maps give status $status" '[ $status -eq 0 ]'
check "no warning for the shipped maps" '! grep -q warning shipped.txt'
check "both maps are told of" 'grep -q "^areena.map: \"Areena\"" shipped.txt && grep -q "^labyr.map: " shipped.txt'
"$kvor" --check-map broken.map > broken.txt 2>&1; status=$?
check "a broken map gives status $status" '[ $status -eq 0 ]'
check "the limited surface is warned of" 'grep -q "warning: line 3: SURFACE 9 is out of range 0-2: taken as 2" broken.txt'
"$kvor" --check-map broken.map text.txt missing.map > nomap.txt 2>&1; status=$?
check "a file that is no map gives status $status" '[ $status -eq 1 ]'
check "it is named" 'grep -q "^text.txt: not a map" nomap.txt && grep -q "^missing.map: cannot be read" nomap.txt'
"$kvor" --check-map > /dev/null 2>&1; status=$?
check "--check-map without a file gives status $status" '[ $status -eq 2 ]'

"$kvor" --render-map areena.map out.png --seed 3; status=$?
check "--render-map gives status $status" '[ $status -eq 0 ]'
check "the picture is a 320 x 200 indexed PNG" 'file out.png | grep -q "320 x 200, 8-bit colormap"'
"$kvor" --render-map areena.map again.png --seed 3
check "the same seed gives the same picture" 'cmp -s out.png again.png'
"$kvor" --render-map areena.map other.png --seed 4
check "another seed scatters the mines elsewhere" '! cmp -s out.png other.png'
"$kvor" --render-map text.txt none.png > /dev/null 2>&1; status=$?
check "--render-map of no map gives status $status" '[ $status -eq 1 ] && [ ! -e none.png ]'
"$kvor" --render-map areena.map > /dev/null 2>&1; status=$?
check "--render-map without OUT gives status $status" '[ $status -eq 2 ]'

[ $fail -eq 0 ] && echo "cli_maps: 1 passed, 0 failed" || echo "cli_maps: 0 passed, 1 failed"
exit $fail
