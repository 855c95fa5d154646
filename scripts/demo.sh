#!/usr/bin/env bash
# Builds the plug-in and runs Corvane's demo (demo/) with it inside the simulated
# player, printing what the plug-in asks of the player and what the user would
# see; the pictures it takes of the options page become the README's, in docs/.
set -eu
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
. scripts/wine-session.sh "$PWD/build"
# The README's pictures are the ones this run takes of the real dialogs.
pictures="prefs-tree prefs-autoplay-options prefs-extra-options"
for picture in $pictures; do rm -f "build/$picture.png"; done
wine build/bin/corvane_demo.exe build/bin/gen_corvane.dll "$@"
mkdir -p docs
for picture in $pictures; do cp "build/$picture.png" docs/; done
echo
echo "The pictures are copied into docs/ for the README."
