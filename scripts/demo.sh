#!/usr/bin/env bash
# Builds the plug-in and runs it inside the simulated player, printing what the
# plug-in asks of the player and what the user would see.
set -eu
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
. scripts/wine-session.sh "$PWD/build"
wine build/bin/simhost.exe build/bin/gen_corvane.dll "$@"
