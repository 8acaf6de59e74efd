#!/usr/bin/env bash
# Installs what Corvane needs to build, test and run on Debian 12.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format clang-tidy
  libicu-dev libgtest-dev libgmock-dev libxxhash-dev libsqlite3-dev
  libvips-dev libraw-dev libheif1 libjxl0.7 libvips-tools
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-svg-dev libx11-dev
  fonts-liberation
  xvfb xauth
  bindfs xfsprogs btrfs-progs
  dpkg-dev file help2man lintian appstream desktop-file-utils man-db bash-completion
  g++-mingw-w64-x86-64-posix wine64
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
