#!/usr/bin/env bash
# Installs every Debian package that building and testing Corvane needs.
# Idempotent: packages already present are left alone and apt is not asked.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  juce-modules-source
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev libdeflate-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev libjack-jackd2-dev jackd2
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libgl-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool
  fonts-noto-core fonts-noto-mono fonts-noto-extra fonts-jetbrains-mono fonts-inter fonttools
  sox ffmpeg xclip aubio-tools zip unzip libxml2-utils python3
  lame flac vorbis-tools
  python3-mido python3-scipy
  libssl-dev
  clang-format
  clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
