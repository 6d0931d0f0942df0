#!/usr/bin/env bash
# Builds the development server when needed and runs it: with no mode word it serves the
# demo data and prints the addresses to build the point against and the demo accounts.
# The same command reaches its other modes, so everything works as written from the
# checkout:
#
#   devserver/run.sh                      serve (state kept in ~/.local/share/tarvo-devserver)
#   devserver/run.sh --fresh              forget the kept state and serve new demo data
#   devserver/run.sh --quiet ...          any option of tarvo_devserver (see --help)
#   devserver/run.sh totp +77001000002    the current authenticator code of a demo account
#   devserver/run.sh accounts             the demo accounts as they are now
#   devserver/run.sh ctl status           a control command to the running server
#
# The build folder is build-devserver at the top of the tree, or $TARVO_BUILD_DIR.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVO_BUILD_DIR:-$root/build-devserver}"
program="$build/devserver/tarvo_devserver"

# The client modes of a program already built start at once.
mode=""
for word in "$@"; do
  case "$word" in
    totp|accounts|ctl) mode=$word; break ;;
  esac
done
if [ -n "$mode" ] && [ -x "$program" ]; then
  exec "$program" "$@"
fi

"$root/scripts/install-deps.sh"

log="$build/build.log"
mkdir -p "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Configuring the development server in $build ..."
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVAT_BUILD_TESTS=OFF >"$log" 2>&1 \
    || { cat "$log"; exit 1; }
fi
# Ninja's "[done/total]" lines become one line of progress; the rest goes to the log.
progress() {
  local shown=""
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      shown="building the development server: ${BASH_REMATCH[1]} of ${BASH_REMATCH[2]} steps"
      printf '\r%s' "$shown"
    fi
  done
  if [ -n "$shown" ]; then printf '\n'; fi
}
if ! cmake --build "$build" --target tarvo_devserver 2>&1 | progress; then
  echo "The build failed; its output is in $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi

exec "$program" "$@"
