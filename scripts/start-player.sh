#!/usr/bin/env bash
# Starts the player: start-player.sh [path of VelkorPlayer] [arguments].
# Uses the build folder's sample card (made when missing) when
# VELKOR_CARD_IMAGES is unset (real removable disks are still listed first), the X11 platform unless one is
# set, and says plainly when there is no display to show the window on.
set -euo pipefail
cd "$(dirname "$0")/.."

PLAYER=${1:-${BUILD_DIR:-build}/src/app/VelkorPlayer}
[ $# -gt 0 ] && shift
if [ ! -x "$PLAYER" ]; then
  echo "start-player.sh: $PLAYER is not built" >&2
  exit 1
fi
BUILD=$(cd "$(dirname "$PLAYER")/../.." && pwd)
if [ -z "${VELKOR_CARD_IMAGES+x}" ]; then
  if [ ! -f "$BUILD/sample-card.img" ] && [ -x "$(dirname "$PLAYER")/SampleCard" ]; then
    "$(dirname "$PLAYER")/SampleCard" "$BUILD/sample-card.img" || true
  fi
  if [ -f "$BUILD/sample-card.img" ]; then
    export VELKOR_CARD_IMAGES="$BUILD/sample-card.img"
  fi
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ "$QT_QPA_PLATFORM" = xcb ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "start-player.sh: the player needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set)" >&2
  exit 1
fi
exec "$PLAYER" "$@"
