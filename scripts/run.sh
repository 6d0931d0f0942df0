#!/usr/bin/env bash
# Runs the check-in point against the development server, on this machine:
#
#   scripts/run.sh                       the point's window; closing it stops the server
#   scripts/run.sh --kiosk               the same, full screen; Alt+F4 (the window
#                                        manager's close) or Ctrl-C here leaves it
#   scripts/run.sh --headless [DIR]      no display: under Xvfb, a screenshot of the screen
#                                        every 5 s to DIR (default .run/shots); Ctrl-C stops
#   scripts/run.sh --headless DIR --for 60   ... and stop by itself after 60 seconds
#   scripts/run.sh --headless DIR --size 1920x1080   ... on a screen of that size
#                                        (default 1280x800)
#   scripts/run.sh --fresh               forget the run's server data and binding first
#   scripts/run.sh --unbound             bind nothing: an administrator signs in on the point
#   scripts/run.sh totp +77001000002     the current authenticator code of a demo account
#                                        of this run's server (its data folder)
#   scripts/run.sh accounts              the demo accounts of this run's server, as they are
#
# It installs what is missing (scripts/install-deps.sh), builds the point and the server
# into build-run/ with the server's build settings, starts the development server with a
# data folder of its own (.run/, or $TARVO_RUN_DIR) on ports of its own ($TARVO_RUN_PORT,
# default 18480: cloud 18480, edge 18490, directory 18500, control 18510), binds the point
# to branch br-abaya as the demo administrator +7 700 100 00 01 unless it is bound already,
# and opens the point. At start it prints the demo accounts with their passwords. It
# builds with every core ($TARVO_RUN_JOBS to choose) and shows its progress; the
# compiler's output goes to build-run/build.log. The point keeps its preferences in
# .run/config; the device token goes to the session's Secret Service, or, where the
# session has none, to a private one whose keyring is kept in .run/keyring, so the
# binding survives the next run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=devpoint.sh
. "$root/scripts/devpoint.sh"
run="${TARVO_RUN_DIR:-$root/.run}"
build="${TARVO_RUN_BUILD:-$root/build-run}"
set_ports "${TARVO_RUN_PORT:-18480}"
admin_phone="+77001000001"
branch="br-abaya"

headless=""
shots="$run/shots"
limit=""
kiosk=""
fresh=""
unbound=""
inner=""
size="1280x800"
client=()
while [ $# -gt 0 ]; do
  case "$1" in
    --headless)
      headless=1
      if [ $# -gt 1 ] && [ "${2#--}" = "$2" ]; then shots="$2"; shift; fi ;;
    --for) limit="$2"; shift ;;
    --kiosk) kiosk="--kiosk" ;;
    --fresh) fresh=1 ;;
    --unbound) unbound=1 ;;
    --inner) inner=1 ;;
    --size) size="$2"; shift ;;
    totp|accounts) client=("$@"); break ;;
    -h|--help) sed -n '2,28p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$shots" in /*) ;; *) shots="$PWD/$shots" ;; esac
if ! [[ $size =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$ ]]; then
  echo "run.sh: --size takes WIDTHxHEIGHT, for example 1920x1080" >&2
  exit 2
fi

devserver="$build/devserver/tarvo_devserver"
point="$build/host/tarvo_checkin"
devbind="$build/apps/checkin/tools/tarvo_devbind"
screenshots="$build/apps/checkin/tools/tarvo_screenshots"

# A question to this run's server and data folder (totp, accounts): the server built
# first when it is not there yet.
if [ ${#client[@]} -gt 0 ]; then
  if [ ! -x "$devserver" ]; then
    "$root/scripts/install-deps.sh" >/dev/null
    build_point "$root" "$build" tarvo_devserver
  fi
  if [ ! -s "$run/devserver/demo-accounts.json" ]; then
    echo "run.sh: this run has no server data yet ($run/devserver); start scripts/run.sh once first" >&2
    exit 1
  fi
  exec "$devserver" "${client[@]}" --data-dir "$run/devserver"
fi

secret_service_in_session() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 1
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.ListActivatableNames 2>/dev/null | grep -q '"org.freedesktop.secrets"' && return 0
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}

if [ -z "$inner" ]; then
  if [ -z "$headless" ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "There is no display here (DISPLAY and WAYLAND_DISPLAY are empty), so the point's window"
    echo "cannot open. Run it headless under Xvfb instead; it writes screenshots to a folder:"
    echo
    echo "    scripts/run.sh --headless shots/ --for 60"
    exit 1
  fi

  "$root/scripts/install-deps.sh"

  echo "building the point and the development server in $build (compiler output: $build/build.log) ..."
  build_point "$root" "$build" tarvo_devserver tarvo_checkin tarvo_checkin_data tarvo_screenshots tarvo_devbind
  mkdir -p "$run"
  if [ -n "$fresh" ]; then
    rm -rf "$run/devserver" "$run/config" "$run/keyring"
  fi
  args=(--inner)
  [ -z "$headless" ] || args+=(--headless "$shots")
  [ -z "$kiosk" ] || args+=(--kiosk)
  [ -z "$limit" ] || args+=(--for "$limit")
  [ -z "$unbound" ] || args+=(--unbound)
  args+=(--size "$size")
  # Qt and the bus want a private runtime folder; a session without one gets one here.
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$run/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
  fi
  if secret_service_in_session; then
    exec "$0" "${args[@]}"
  fi
  # No Secret Service in this session: a private bus with one of our own.
  echo "this session has no Secret Service: starting one of its own (keyring in $run/keyring)"
  export TARVO_RUN_OWN_KEYRING=1
  # The private bus cannot raise its file limit without root's leave and says so on
  # every start; that line alone is dropped.
  exec dbus-run-session -- "$0" "${args[@]}" 2> >(grep --line-buffered -v 'Failed to set fd limit' >&2)
fi

# --- inside the session that holds the Secret Service -----------------------------------
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -n "${TARVO_RUN_OWN_KEYRING:-}" ]; then
  start_own_keyring "$run/keyring"
fi

# The development server, with its own data folder and ports.
data="$run/devserver"
start_devserver "$devserver" "$data" "$run/devserver.log" "$cloud_port" "$edge_port" "$services_port" "$control_port"
echo "development server: cloud http://127.0.0.1:$cloud_port/api/v1, log $run/devserver.log"
echo
echo "demo accounts (scripts/run.sh accounts prints them again):"
"$devserver" accounts --data-dir "$data"
echo "an authenticator code for +7 700 100 00 02: scripts/run.sh totp +77001000002"
echo

# The point keeps its preferences in the run's folder.
export XDG_CONFIG_HOME="$run/config"
mkdir -p "$XDG_CONFIG_HOME"

# Bound already: the point has a server address and the server an active point of the
# branch. Otherwise the demo administrator binds it, through the point's own sign-in.
bound() {
  grep -q '^coreUrl=' "$XDG_CONFIG_HOME/Tarvo/checkin.conf" 2>/dev/null || return 1
  "$devserver" ctl status --data-dir "$data" 2>/dev/null \
    | awk -v branch="\"$branch\"" 'BEGIN { RS = "}" } index($0, "\"branch\": " branch) && index($0, "\"active\": true") { found = 1 } END { exit !found }'
}
if [ -n "$unbound" ]; then
  echo "not binding: sign in on the point as an administrator"
elif ! bound; then
  bind_point "$devbind" "$data" "$cloud_port" "$admin_phone" "$branch"
fi

if [ -z "$headless" ]; then
  echo "the point's window is opening; closing it stops the development server"
  [ -z "$kiosk" ] || echo "full screen: Alt+F4 closes it (or Ctrl-C here)"
  "$point" $kiosk || true
  exit 0
fi

echo "headless on a ${size} screen: a screenshot every 5 s in $shots${limit:+, for $limit s}; Ctrl-C stops"
mkdir -p "$shots"
started="$run/.headless-start"
touch "$started"
# Inside the X server, which has no window manager to maximise the window: full screen,
# with the screenshots beside the point, stopped with it. An X server without a screen
# saver cannot put the display to sleep, so the point's word about that is dropped here.
kiosk="--kiosk"
xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
  "$1" "$2" 5 >/dev/null &
  shooter=$!
  if [ -n "$3" ]; then timeout --preserve-status "$3" "$4" $5 || true; else "$4" $5 || true; fi
  kill "$shooter" 2>/dev/null || true' \
  run "$screenshots" "$shots" "$limit" "$point" "$kiosk" \
  2> >(grep --line-buffered -v 'cannot keep the display awake' >&2)
# A picture the stopped shooter had not finished (its temporary file) goes too.
rm -f "$shots"/point-*.png.*
taken=$(find "$shots" -maxdepth 1 -name 'point-*.png' -newer "$started" | wc -l)
last=$(find "$shots" -maxdepth 1 -name 'point-*.png' -newer "$started" | sort | tail -n 1)
echo "headless run ended: $taken screenshots in $shots${last:+ (the last: $(basename "$last"))}"
