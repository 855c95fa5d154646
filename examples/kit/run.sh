#!/usr/bin/env bash
# The kit's one command: builds the example and the second plug-in from this
# folder alone (build/plugins/) and runs both in the simulated player,
# bin/simhost.exe, under Wine, ending with simhost.exe's exit code. Named DLLs
# (paths as seen from where it is called) are run instead, and nothing is built:
# the examples' `run` presets call it so. Options (--player 5.666, --end
# end-session, ...) go to simhost.exe:
#   bash run.sh
#   bash run.sh --player 5.666 --end restart
#   bash run.sh --expect-page examples/hello_prefs/build/gen_hello_prefs.dll
# Wine runs on the caller's X display (DISPLAY), or on an Xvfb display of its own
# when there is none, and in the caller's Wine prefix (WINEPREFIX), or in
# build/wineprefix when none is given (made at the first run; about 600 MB).
set -eu
kit="$(cd "$(dirname "$0")" && pwd)"
args=()
plugins=0
for arg in "$@"; do
  case "$arg" in
    --*) args+=("$arg") ;;
    *.dll|*.DLL)
      # simhost.exe runs from the kit's folder: the caller's relative paths made whole.
      folder="$(dirname "$arg")"
      if [ -d "$folder" ]; then arg="$(cd "$folder" && pwd)/$(basename "$arg")"; fi
      args+=("$arg")
      plugins=$((plugins + 1)) ;;
    *) args+=("$arg") ;;
  esac
done
tools=(wine)
[ "$plugins" -eq 0 ] && tools+=(i686-w64-mingw32-gcc-posix i686-w64-mingw32-g++-posix i686-w64-mingw32-windres cmake ninja)
[ -z "${DISPLAY:-}" ] && tools+=(Xvfb)
missing=()
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "run.sh: missing ${missing[*]}; README.md lists the packages that hold them" >&2
  exit 1
fi
cd "$kit"
if [ "$plugins" -eq 0 ]; then
  log="$(mktemp)"
  # A fresh configuration each time: a build folder made before the kit moved names the old place.
  if ! cmake --workflow --preset default --fresh >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "run.sh: the plug-ins did not build" >&2
    exit 1
  fi
  rm -f "$log"
  args+=(--expect-page build/plugins/gen_hello_prefs.dll build/plugins/gen_second_page.dll)
fi
# The session quiets Wine; a WINEDEBUG of the caller's (+seh, say) wins.
debug="${WINEDEBUG:-}"
. "$kit/scripts/wine-session.sh" "$kit/build" given
if [ -n "$debug" ]; then export WINEDEBUG="$debug"; fi
status=0
wine "$kit/bin/simhost.exe" "${args[@]}" || status=$?
exit "$status"
