#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build clang-format
  libwxgtk3.2-dev libwxgtk-webview3.2-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev ffmpeg
  rapidjson-dev libcjson-dev libsimpleini-dev libicu-dev
  zlib1g-dev libpng-dev libgtest-dev googletest
  libcurl4-openssl-dev libx11-dev libxtst-dev
  xvfb xauth zip unzip strace exfat-fuse exfatprogs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
