#!/usr/bin/env bash
# The kit's one command: builds the example and the second plug-in from this
# folder alone (build/plugins/) and runs both in the simulated player,
# bin/simhost.exe, under Wine, in an X display and a Wine server of its own
# (the Wine prefix in build/wineprefix), ending with simhost.exe's exit code.
# Options (--player 5.666, --end end-session, ...) go to simhost.exe:
#   bash run.sh
#   bash run.sh --player 5.666 --end restart
set -eu
kit="$(cd "$(dirname "$0")" && pwd)"
missing=()
for tool in i686-w64-mingw32-gcc-posix i686-w64-mingw32-g++-posix i686-w64-mingw32-windres cmake ninja wine Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "run.sh: missing ${missing[*]}; README.md lists the packages that hold them" >&2
  exit 1
fi
cd "$kit"
log="$(mktemp)"
# A fresh configuration each time: a build folder made before the kit moved names the old place.
if ! cmake --workflow --preset default --fresh >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "run.sh: the plug-ins did not build" >&2
  exit 1
fi
rm -f "$log"
# The session quiets Wine; a WINEDEBUG of the caller's (+seh, say) wins.
debug="${WINEDEBUG:-}"
. "$kit/scripts/wine-session.sh" "$kit/build"
[ -n "$debug" ] && export WINEDEBUG="$debug"
status=0
wine "$kit/bin/simhost.exe" --expect-page "$@" build/plugins/gen_hello_prefs.dll build/plugins/gen_second_page.dll || status=$?
exit "$status"
