#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git patch
  juce-modules-source libasound2-dev libjack-jackd2-dev libfreetype-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev libgif-dev zlib1g-dev
  libsoxr-dev libeigen3-dev nlohmann-json3-dev libfftw3-dev
  libgtest-dev googletest
  xvfb xauth openbox libx11-dev libxtst-dev libxdamage-dev fonts-dejavu-core jackd2
  clang libclang-rt-14-dev clang-format
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
