# Sourced by the test and demo scripts: one Xvfb display and one persistent
# wineserver for the whole run, a Wine prefix inside the build folder, and a trap
# that stops both whatever way the run ends (a leftover server would hold the
# output open).
build_dir=${1:?build folder}
export WINEPREFIX="$build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs.
export WINEDLLOVERRIDES="mscoree=;mshtml="
xvfb_pid=""
keep_pid=""
wine_session_stop() {
  # Closing the pipe ends the keep-alive console; then the server and its processes.
  exec 9>&- 2>/dev/null || true
  [ -n "$keep_pid" ] && kill "$keep_pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap wine_session_stop EXIT
for n in $(seq 91 140); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; break; fi
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "could not start Xvfb" >&2; exit 1; }
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
fi
wineserver -p </dev/null >/dev/null 2>&1
# Wine's own background processes (services, the desktop) start with the first
# program and outlive it. Start them here, with their output away from the test
# runner's pipes, and keep them alive with a console that waits on a pipe.
keep_fifo="$build_dir/wine-keepalive.fifo"
rm -f "$keep_fifo"
mkfifo "$keep_fifo"
wine cmd.exe <"$keep_fifo" >/dev/null 2>&1 &
keep_pid=$!
exec 9>"$keep_fifo"
# The console above starts in the background; until it has brought the services
# up, the first test would start them itself and they would hold its output pipe
# open. A program run to its end waits for them.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
