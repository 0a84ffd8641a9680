#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need (only those missing):
#   tools/setup.sh         everything: the game, its tests, the browser build, the service
#   tools/setup.sh play    only what building the game and opening its window needs (the
#                          window talks to the online service through cpp-httplib)
set -euo pipefail

play_packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libsqlite3-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-nanum
  libcpp-httplib-dev
)
packages=(
  build-essential cmake ninja-build pkg-config clang-format
  nlohmann-json3-dev libsqlite3-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-nanum
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libc++-14-dev libc++abi-14-dev
  xvfb xauth python3 unicode-data bzip2
  emscripten chromium fonttools python3-brotli librsvg2-bin
  postgresql libpq-dev libcpp-httplib-dev libssl-dev
)
# The browser test's playwright-core comes from npm; a node that brings its own npm needs none.
command -v npm >/dev/null || packages+=(npm)
if [[ "${1:-}" == play ]]; then packages=("${play_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
