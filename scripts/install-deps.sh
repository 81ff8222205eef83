#!/usr/bin/env bash
# Installs the Debian 12 packages the player and its tests need.
# Idempotent: runs apt-get only when something is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake make pkg-config clang-format-14 nodejs
  libgtest-dev libgmock-dev
  libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  libsdl2-dev
  libfreetype-dev libfontconfig-dev
  libssl-dev
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libgl-dev libxcb1-dev
  xvfb xauth xdotool x11-utils openbox xfwm4 metacity dbus-daemon x11-xserver-utils tint2
  libimage-exiftool-perl libxml2-utils
  dosfstools mtools
  fonts-dejavu-core fonts-liberation2 fonts-noto-cjk
  libjpeg-turbo-progs imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
