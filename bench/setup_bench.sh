#!/usr/bin/env bash
# Installs what the encoder benchmark needs besides scripts/setup.sh:
# programs to record the real-screen corpus from (window manager, terminal,
# image viewer, editor), photos and wallpapers from Debian packages, numpy
# for frame checks, and byzanz, the peer of bench/native_recording_cpu.sh.
# Safe to run again.
set -euo pipefail
packages=(openbox xterm feh vim mate-backgrounds python3-numpy
          xvfb xdotool ffmpeg gifsicle chromium python3-pil fonts-dejavu-core byzanz)
. "$(dirname "$0")/../scripts/apt_lib.sh"
install_missing setup_bench "${packages[@]}"
