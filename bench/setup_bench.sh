#!/usr/bin/env bash
# Installs what the encoder benchmark needs besides scripts/setup.sh:
# programs to record the real-screen corpus from (window manager, terminal,
# image viewer, editor), photos and wallpapers from Debian packages, numpy
# for frame checks, and byzanz, the peer of bench/native_recording_cpu.sh.
# Safe to run again.
set -euo pipefail
packages=(openbox xterm feh vim mate-backgrounds python3-numpy
          xvfb xdotool ffmpeg gifsicle chromium python3-pil fonts-dejavu-core byzanz)
sudo_if_needed() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup_bench: installing ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
