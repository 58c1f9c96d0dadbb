#!/usr/bin/env bash
# Installs the cross toolchain, Wine and the build tools from Debian's packages.
# Idempotent and non-interactive; does nothing when everything is present.
set -euo pipefail

packages=(g++-mingw-w64-i686 wine wine32:i386 cmake ninja-build googletest gcovr
          nlohmann-json3-dev libcli11-dev cppcheck binutils-mingw-w64-i686 zip unzip)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
