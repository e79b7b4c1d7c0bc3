#!/usr/bin/env bash
# Installs into a temporary prefix and plays from there with a read-only game directory:
# the settings must be saved in the XDG place, nothing beside the game.
# Usage: install.sh BUILD_DIR SOURCE_DIR.
set -u
build=$1
source=$2
result() {
  if [ "$1" = pass ]; then echo "install: 1 passed, 0 failed"; exit 0; fi
  echo "install: $2"
  echo "install: 0 passed, 1 failed"
  exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvor-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.txt" 2>&1 || result fail "cmake --install failed"
for f in bin/kvor share/kvor/kvor share/kvor/system.fnt share/kvor/maps/areena.map \
         share/applications/kvor.desktop share/icons/hicolor/scalable/apps/kvor.svg; do
  [ -e "$work/prefix/$f" ] || result fail "$f is not installed"
done
chmod -R a-w "$work/prefix/share/kvor"
mkdir -p "$work/home" "$work/run"
cp "$source/tests/e2e/settings_save.script" "$work/run/"

# Root writes anywhere, so the game then runs as an ordinary user.
run=(env -i PATH=/usr/bin:/bin HOME="$work/home")
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/home" "$work/run"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${run[@]}")
fi
(cd "$work/run" && "${run[@]}" "$work/prefix/bin/kvor" --headless --script settings_save.script --seed 1) \
  >"$work/out.txt" 2>&1 || { cat "$work/out.txt"; result fail "the installed game did not end cleanly"; }
cfg="$work/home/.config/kvor/kvor.cfg"
[ "$(stat -c %s "$cfg" 2>/dev/null)" = 65 ] || result fail "no 65-byte kvor.cfg in ~/.config/kvor"
[ -z "$(find "$work/prefix" "$work/run" -name 'kvor.cfg*')" ] || result fail "kvor.cfg written beside the game"
result pass
