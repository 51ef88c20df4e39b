#!/usr/bin/env bash
# `cmake --install` of the build tree gives a prefix that runs on its own: the game finds its
# files under the prefix, and the desktop entry, icon, metainfo and licences are there.
# Usage: install_tree.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
prefix=$2/prefix
rm -rf "$2"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/coil share/coil/game.json share/applications/org.coilgame.Coil.desktop \
  share/icons/hicolor/256x256/apps/org.coilgame.Coil.png share/metainfo/org.coilgame.Coil.metainfo.xml \
  share/doc/coil/LICENSE share/doc/coil/THIRD_PARTY_NOTICES share/doc/coil/CHANGELOG.md; do
  [ -f "$prefix/$f" ] || { echo "install_tree: $f is missing from the prefix" >&2; exit 1; }
done
env -u COIL_ASSET_DIR "$prefix/bin/coil" --headless --seconds 0.5 --data-dir "$2/data" >/dev/null
env -u COIL_ASSET_DIR "$prefix/bin/coil" --version
rm -rf "$2"
echo "install_tree: ok"
