# Sourced by the test and demo scripts: one Xvfb display and one persistent
# wineserver for the whole run, a Wine prefix inside the build folder, and a trap
# that stops both whatever way the run ends (a leftover server would hold the
# output open).
#
# With a second argument "given" (the kit's run.sh), what the caller set is used
# as it is: a DISPLAY of the caller's (Xvfb starts only without one) and a
# WINEPREFIX of the caller's (made, 32-bit, only when it does not exist yet;
# its Wine server is not made persistent nor stopped, since it may be another
# session's, and its settings are left alone).
build_dir=${1:?build folder}
session_given=${2:-}
own_display=1
own_prefix=1
if [ "$session_given" = given ]; then
  [ -n "${DISPLAY:-}" ] && own_display=""
  [ -n "${WINEPREFIX:-}" ] && own_prefix=""
fi
if [ -n "$own_prefix" ]; then
  export WINEPREFIX="$build_dir/wineprefix"
  export WINEARCH=win32
elif [ ! -e "$WINEPREFIX/system.reg" ] && [ -z "${WINEARCH:-}" ]; then
  export WINEARCH=win32
fi
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs; and no debugger, so that a program that
# crashes ends at once instead of waiting in winedbg until the test's timeout.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d"
xvfb_pid=""
keep_pid=""
keep_dir=""
wine_session_stop() {
  # Closing the pipe ends the keep-alive console; then the server and its processes.
  exec 9>&- 2>/dev/null || true
  [ -n "$keep_pid" ] && kill "$keep_pid" 2>/dev/null || true
  if [ -n "$own_prefix" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "$keep_dir" ]; then rm -rf "$keep_dir"; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap wine_session_stop EXIT
if [ -n "$own_display" ]; then
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; break; fi
    xvfb_pid=""
  done
  [ -n "$xvfb_pid" ] || { echo "could not start Xvfb" >&2; exit 1; }
fi
mkdir -p "$WINEPREFIX"
made_prefix=""
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  made_prefix=1
  wineboot -i </dev/null >/dev/null 2>&1 || true
  if [ -n "$own_prefix" ]; then wineserver -w </dev/null >/dev/null 2>&1 || true; fi
fi
if [ -n "$own_prefix" ]; then wineserver -p </dev/null >/dev/null 2>&1; fi
# Without a window manager, Wine waits two seconds for one whenever a managed
# window (a message box, say) is hidden; unmanaged windows are hidden at once.
if { [ -n "$own_prefix" ] || [ -n "$made_prefix" ]; } && ! grep -qs '"Managed"="N"' "$WINEPREFIX/user.reg"; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
fi
# Wine's own background processes (services, the desktop) start with the first
# program and outlive it, holding that program's output open: a test runner then
# waits for them until the test times out. Start them here, with their output
# away from the runner's pipes, keep them alive with a console that waits on a
# pipe, and return only once that console runs commands (the background
# processes are up by then), so that no test can be the first program.
# The pipe's name goes as soon as both ends are open, so that no FIFO is left
# for a tool that reads every file to hang on (earlier sessions left theirs in
# the build folder: gone too).
rm -f "$build_dir/wine-keepalive.fifo" "$build_dir/wine-keepalive.ready"
keep_dir="$(mktemp -d "${TMPDIR:-/tmp}/wine-session.XXXXXX")"
keep_fifo="$keep_dir/keepalive.fifo"
keep_ready="$keep_dir/keepalive.ready"
mkfifo "$keep_fifo"
wine cmd.exe <"$keep_fifo" >/dev/null 2>&1 &
keep_pid=$!
exec 9>"$keep_fifo"
rm -f "$keep_fifo"
# Drive Z: is the Unix root in a Wine prefix.
echo "echo ready>\"Z:${keep_ready//\//\\}\"" >&9
for _ in $(seq 300); do [ -e "$keep_ready" ] && break; sleep 0.1; done
[ -e "$keep_ready" ] || { echo "the Wine session did not start" >&2; exit 1; }
rm -rf "$keep_dir"
keep_dir=""
