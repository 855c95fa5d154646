#!/usr/bin/env bash
# Builds the plug-in and every test program, then runs all tests under Wine.
set -eu
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
. scripts/wine-session.sh "$PWD/build"
ctest --preset default -j "${CTEST_JOBS:-4}"
