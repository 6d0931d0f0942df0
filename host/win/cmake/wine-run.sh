#!/bin/sh
# Runs a Windows program under wine with no display: wine's null display driver, the
# prefix WINEPREFIX (made on first use, once, even when tests start in parallel), and
# none of wine's own chatter. The program's exit code is this script's, its output
# (standard output and error together) this script's output.
set -eu
: "${WINEPREFIX:?WINEPREFIX names the wine prefix to use}"
# No .NET or browser engine to install into the prefix, and no menu entries or file
# types written into the user's home.
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

if [ ! -f "$WINEPREFIX/.headless" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.headless" ]; then
      # The display driver is chosen before the prefix is first filled, so no program,
      # wine's own included, ever looks for an X server.
      mkdir -p "$WINEPREFIX"
      printf 'WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\Drivers]\n"Graphics"="null"\n' >"$WINEPREFIX/user.reg"
      # wineboot gets no copy of the lock: wine's own processes outlive it and would
      # hold the lock, and every waiting test with it, for seconds.
      "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
      touch "$WINEPREFIX/.headless"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# Wine's own processes that the first program of a session starts (services, the
# desktop) outlive it by a few seconds and keep its output open; through a file, the
# caller sees the end of the output when the program ends, not seconds later.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
"$wine" "$@" </dev/null >"$output" 2>&1 || status=$?
cat "$output"
exit "$status"
