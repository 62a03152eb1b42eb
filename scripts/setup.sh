#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine (as root).
# Skips every package that is already present and says what it does.
set -euo pipefail

need=(cmake ninja-build g++ libgtest-dev libgmock-dev g++-mingw-w64-i686-win32
      binutils-mingw-w64-i686 xvfb xauth python3 python3-pefile)
need_i386=(wine wine32)

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: enabling the i386 architecture (for 32-bit Wine)"
  dpkg --add-architecture i386
  updated=no
fi
for p in "${need_i386[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}; run this script as root to install them" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
