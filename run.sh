#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

# The start script makes the sample card when no card image is named and
# picks the X11 platform.
exec ./scripts/start-player.sh "$BUILD_DIR/src/app/VelkorPlayer" "$@"
