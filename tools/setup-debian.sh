#!/usr/bin/env bash
# Installs every Debian package that building and testing Corvane needs, and a locale whose decimal
# mark is a comma (de_DE.UTF-8), which the tests read numbers under as a host may set it.
# Idempotent: packages already present are left alone and apt is not asked; a locale already there
# is not generated again.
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
  sox ffmpeg xclip aubio-tools zip unzip libxml2-utils python3 locales
  lame flac vorbis-tools
  python3-mido python3-scipy
  libssl-dev
  clang-format gdb
  clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Source Serif 4 (OFL 1.1) has no Debian package: the OFL npm package "source-serif", pinned,
# installed with Debian's npm into the folder resources/fonts/fonts.cmake reads it from.
npm_font_dir=/usr/local/share/corvane/npm
if [ ! -f "$npm_font_dir/node_modules/source-serif/TTF/SourceSerif4-Regular.ttf" ]; then
  if ! command -v npm > /dev/null; then
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
  fi
  echo "installing the npm font package source-serif"
  # Only the font file is wanted: no package script runs, and the file must be the one pinned.
  "${sudo_cmd[@]}" npm install --prefix "$npm_font_dir" --ignore-scripts --no-audit --no-fund \
    --no-save source-serif@4.5.1
  serif_font="$npm_font_dir/node_modules/source-serif/TTF/SourceSerif4-Regular.ttf"
  if ! echo "e5a4ee6a3d87bb9024796be390c6771e2a0eb1883dae25effaf57ca01668e24b  $serif_font" |
    sha256sum --check --quiet; then
    "${sudo_cmd[@]}" rm -rf "$npm_font_dir/node_modules/source-serif"
    echo "source-serif@4.5.1 did not hold the expected SourceSerif4-Regular.ttf" >&2
    exit 1
  fi
fi

# "locale -a" names a generated de_DE.UTF-8 "de_DE.utf8".
comma_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "generating the locale $comma_locale"
  if grep -qsx "# *$comma_locale UTF-8" /etc/locale.gen; then
    "${sudo_cmd[@]}" sed -i "s/^# *$comma_locale UTF-8\$/$comma_locale UTF-8/" /etc/locale.gen
  elif ! grep -qsx "$comma_locale UTF-8" /etc/locale.gen; then
    echo "$comma_locale UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen > /dev/null
  fi
  "${sudo_cmd[@]}" locale-gen
fi
