#!/usr/bin/env bash
# Builds the release into build/dist/: the installer corvane-<version>-setup.exe
# and the zip corvane-<version>.zip.
set -eu
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target dist
ls -l build/dist/
