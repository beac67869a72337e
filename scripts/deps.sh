#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, but only
# those that are missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
  libjpeg62-turbo-dev libgif-dev libtiff-dev
  libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev
  fonts-liberation fonts-dejavu-core fonts-nanum
  xdg-utils
  libfluidsynth-dev timgm6mb-soundfont
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libavdevice-dev libavfilter-dev
  libsane-dev libsane1
  ccache
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "These packages are missing and you are not root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
