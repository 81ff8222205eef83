#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

if [ -x "$BUILD_DIR/src/app/VelkorPlayer" ]; then
  exec "$BUILD_DIR/src/app/VelkorPlayer" "$@"
fi
echo "The card, recording and playback libraries are built, but the player has no window yet."
echo "Run ./test.sh to exercise them."
