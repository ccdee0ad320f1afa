#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Vellacor needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-private-dev qt6-base-dev-tools libqt6opengl6-dev qt6-image-formats-plugins qt6-qpa-plugins
    qt6-translations-l10n
    libgl-dev libxkbcommon-dev
    libheif-dev libplist-dev libdeflate-dev libjpeg-dev zlib1g-dev libzip-dev
    libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev libavutil-dev ffmpeg
    libgtest-dev libgmock-dev libbenchmark-dev
    libvips-dev
    fonts-noto-cjk locales-all xvfb x11-apps imagemagick
    xdg-utils shared-mime-info desktop-file-utils libfile-mimeinfo-perl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
