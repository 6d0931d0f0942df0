#!/usr/bin/env bash
# The point's updates end to end: the real program (scripts/run.sh, headless) against the
# development server, started three times.
#
#   scripts/update-e2e.sh [DIR]     (default /tmp/tarvo-update-e2e; removed first)
#
#   The Linux program is updated by its package, never by the Windows installer the
#   server publishes for the Windows program (the controller's installer path runs on
#   Windows only; tst_corvat_update and tst_updates_with_devserver drive that path):
#   1. the server publishes 0.3.0 with a wrong digest: the point keeps and runs nothing;
#   2. it publishes 0.3.0 rightly: still nothing is downloaded, kept or started;
#   3. with the minimum version 0.4.0 and the environment "staging": nothing is kept or
#      started (the server's development installer would record how it was started, in
#      DIR/installer-record), and once bound its checks show the test-server bar and then
#      the required screen, whose way out names the package.
#
# Every run leaves screenshots in DIR/shots-<n> to look at. The point's kept update and
# run copies live in DIR (LOCALAPPDATA, TMPDIR), the run's server and binding in DIR/run;
# its ports start at $TARVO_RUN_PORT (default 18480). Exits non-zero when a check fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-/tmp/tarvo-update-e2e}"
port="${TARVO_RUN_PORT:-18480}"
build="${TARVO_RUN_BUILD:-$root/build-run}"
rm -rf "$dir"
mkdir -p "$dir/run" "$dir/local" "$dir/tmp"
export TARVO_RUN_DIR="$dir/run" TARVO_RUN_PORT="$port" TARVO_RUN_BUILD="$build"
export LOCALAPPDATA="$dir/local" TMPDIR="$dir/tmp"
kept="$dir/local/Tarvo/updates/checkin"

# One control command, with the run's server started for it and stopped after.
ctl() {
  local server="$build/devserver/tarvo_devserver"
  "$server" --data-dir "$dir/run/devserver" --cloud-port "$port" --edge-port $((port + 10)) \
    --services-port $((port + 20)) --control-port $((port + 30)) --quiet >>"$dir/server.log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 100); do
    if "$server" ctl status --data-dir "$dir/run/devserver" >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  "$server" ctl "$@" --data-dir "$dir/run/devserver" >/dev/null
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

point() { # point N SECONDS
  echo "run $1: the point for $2 s"
  "$root/scripts/run.sh" --headless "$dir/shots-$1" --for "$2" >"$dir/run-$1.log" 2>&1
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The development server's installer appends how it was started to this file.
export TARVO_INSTALLER_RECORD="$dir/installer-record"

# The first run builds, starts the server with its demo data and binds the point.
point 0 10
ctl publish 0.3.0 19 --wrong-digest
point 1 15
[ ! -e "$kept" ] || fail "a release with a wrong digest was kept"

ctl publish 0.3.0 19
point 2 15
[ ! -e "$kept" ] || fail "the Linux program downloaded the Windows installer"

ctl min-version 0.4.0
ctl environment staging
point 3 75
[ ! -e "$kept" ] || fail "the Linux program downloaded the Windows installer"
[ ! -e "$TARVO_INSTALLER_RECORD" ] || fail "the Linux program started an installer"
if compgen -G "$dir/tmp/tarvo-update*" >/dev/null; then fail "the Linux program made a run copy"; fi

echo "passed; look at the last screenshots of each run:"
for n in 1 2 3; do ls "$dir/shots-$n"/*.png | tail -n 1; done
