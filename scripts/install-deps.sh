#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine: the MinGW-w64 i686
# cross compiler (posix thread model), 32-bit Wine, Xvfb, CMake, Ninja, the
# GoogleTest sources, NSIS (the installer) and Info-ZIP's zip (the zip). As root it
# installs what is missing; otherwise it prints the commands to run as root and fails.
set -eu
have() { command -v "$1" >/dev/null 2>&1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }

need=()
have i686-w64-mingw32-g++-posix || need+=(g++-mingw-w64-i686-posix)
have i686-w64-mingw32-windres || need+=(binutils-mingw-w64-i686)
have wine || need+=(wine)
installed wine32:i386 || need+=(wine32:i386)
have Xvfb || need+=(xvfb)
have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
have makensis || need+=(nsis)
have zip || need+=(zip)
[ ${#need[@]} -eq 0 ] && exit 0

add_i386=""
case " $(dpkg --print-foreign-architectures 2>/dev/null | tr '\n' ' ') " in
  *" i386 "*) ;;
  *) add_i386="dpkg --add-architecture i386 && " ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${need[*]}" >&2
  echo "As root, run:" >&2
  echo "  ${add_i386}apt-get update && apt-get install -y --no-install-recommends ${need[*]}" >&2
  exit 1
fi
echo "Installing ${need[*]} ..." >&2
[ -n "$add_i386" ] && dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
