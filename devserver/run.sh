#!/usr/bin/env bash
# Builds the development server when needed and starts it with the demo data; it prints
# the addresses to build the point against and the demo accounts.
#
#   devserver/run.sh                 start (state kept in ~/.local/share/tarvo-devserver)
#   devserver/run.sh --fresh         forget the kept state and start with new demo data
#   devserver/run.sh --quiet ...     any option of tarvo_devserver (see --help)
#
# The build folder is build-devserver at the top of the tree, or $TARVO_BUILD_DIR.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVO_BUILD_DIR:-$root/build-devserver}"

"$root/scripts/install-deps.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVAT_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tarvo_devserver >/dev/null

exec "$build/devserver/tarvo_devserver" "$@"
