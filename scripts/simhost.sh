#!/usr/bin/env bash
# simhost.exe from a clean clone: builds the runner (the target simhost_tool)
# and this tree's two plug-ins (build/bin/gen_corvane.dll and the example's
# build/bin/gen_hello_prefs.dll) into build/, and runs the runner under Wine, in
# a display and Wine server of its own, on the plug-ins named (paths as seen from
# where this is called), ending with its exit code. For example:
#   bash scripts/simhost.sh build/bin/gen_hello_prefs.dll build/bin/gen_corvane.dll
set -eu
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
log="$(mktemp)"
if ! (cd "$top" && cmake --preset default && cmake --build --preset default --target simhost_tool gen_corvane gen_hello_prefs) >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "simhost.sh: the runner did not build" >&2
  exit 1
fi
rm -f "$log"
# The session quiets Wine; a WINEDEBUG of the caller's (+seh, say) wins.
debug="${WINEDEBUG:-}"
. "$top/scripts/wine-session.sh" "$top/build"
[ -n "$debug" ] && export WINEDEBUG="$debug"
status=0
wine "$top/build/bin/simhost.exe" "$@" || status=$?
exit "$status"
