#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine: the MinGW-w64 i686
# cross compiler, 32-bit Wine, Xvfb, CMake, Ninja and the GoogleTest sources.
set -eu
need=()
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix)
command -v i686-w64-mingw32-windres >/dev/null || need+=(binutils-mingw-w64-i686)
[ -f /usr/lib/wine/i386-windows/kernel32.dll ] || need+=(wine wine32:i386)
command -v wine >/dev/null || need+=(wine)
command -v Xvfb >/dev/null || need+=(xvfb xauth)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. As root, run:" >&2
  echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends ${need[*]}" >&2
  exit 1
fi
case " $(dpkg --print-foreign-architectures) " in *" i386 "*) ;; *) dpkg --add-architecture i386 ;; esac
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
