#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a real, unlocked freedesktop
# Secret Service (gnome-keyring), so the real secure store can be tested on a
# headless machine. Nothing outside a throw-away folder is touched.
set -euo pipefail
if [ -z "${TARVO_IN_PRIVATE_BUS:-}" ]; then
  export TARVO_IN_PRIVATE_BUS=1
  exec env -u DISPLAY -u WAYLAND_DISPLAY dbus-run-session -- "$0" "$@"
fi

# The keyring lives in memory where it can (/dev/shm): gnome-keyring fsyncs its file at
# every change, and on a disk with gigabytes waiting to be written (a tree just linked)
# one fsync takes seconds, enough to run past any wait of the tests for a stored token.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  home=$(mktemp -d -p /dev/shm)
else
  home=$(mktemp -d)
fi
trap 'kill "${keyring_pid:-}" 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A random password on standard input creates and unlocks the default collection.
head -c 24 /dev/urandom | base64 | tr -d '\n' \
  | gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/keyring.log" 2>&1 &
keyring_pid=$!

# The daemon either takes its name on the bus or exits; however long a loaded machine
# makes it take (the test's own time-out bounds the whole), nothing else ends the wait.
while kill -0 "$keyring_pid" 2>/dev/null; do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
       | grep -q 'boolean true'; then
    "$@"
    exit $?
  fi
  sleep 0.1
done
echo "the Secret Service did not come up (gnome-keyring-daemon exited):" >&2
cat "$home/keyring.log" >&2
exit 1
