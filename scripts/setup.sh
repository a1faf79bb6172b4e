#!/usr/bin/env bash
# Installs what building, running and testing tovrik needs on Debian 12.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config python3
  clang libclang-rt-14-dev
  libgtest-dev libgif-dev libjpeg-dev
  libx11-dev libxext-dev libxrandr-dev xdg-utils
  mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  wine wine32 wine64
  xvfb xdotool x11-utils x11-apps x11-xserver-utils imagemagick ffmpeg gifsicle python3-pil
  fonts-wqy-microhei locales
  chromium
  # The native program (GTK 3), its end-to-end tests (a window manager, a
  # terminal to type into, fonts for it) and its Debian package.
  libgtk-3-dev openbox xterm fonts-dejavu-core dpkg-dev
)
# The decoder check drives Chromium from Node.js; keep a Node.js already here.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

. "$(dirname "$0")/apt_lib.sh"

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_if_needed dpkg --add-architecture i386
fi
install_missing setup "${packages[@]}"

# Wine takes its code page from the Unix locale: the Chinese UI needs zh_CN.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  sudo_if_needed sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | sudo_if_needed tee -a /etc/locale.gen >/dev/null
  sudo_if_needed locale-gen >/dev/null
fi
