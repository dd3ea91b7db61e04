#!/usr/bin/env bash
# Installs the Debian packages that the builds, the stand-in host and the tests need.
# Idempotent: does nothing when everything is already there. Needs root (apt-get).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  googletest libgtest-dev
  libtinyobjloader-dev libstb-dev libcli11-dev assimp-testmodels
  g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-i686
  wine wine32:i386 xvfb xdotool x11-apps imagemagick valgrind locales-all gnuplot-nox
  zip unzip clang-tidy
  libsdl2-dev libimgui-dev libxtst-dev
  nlohmann-json3-dev libtinygltf-dev libnanoflann-dev libcli11-dev libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
