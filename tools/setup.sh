#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config zlib1g-dev libgtest-dev libgmock-dev
          libbenchmark-dev qt6-base-dev qt6-multimedia-dev libgl-dev fonts-liberation
          libboost-dev libjemalloc-dev  # inline small lists; the program's allocator
          xvfb   # xvfb-run: the start-up test in a real X session
          openbox xdotool x11-utils  # the journey on a desktop with a window manager, dragged by the real pointer
          clang libclang-rt-14-dev)  # the libFuzzer targets (tools/fuzz.sh): libFuzzer is only a recommends
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
