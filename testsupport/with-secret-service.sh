#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a real, unlocked freedesktop
# Secret Service (gnome-keyring), so the real secure store can be tested on a
# headless machine. Nothing outside a throw-away folder is touched.
set -euo pipefail
if [ -z "${TARVO_IN_PRIVATE_BUS:-}" ]; then
  export TARVO_IN_PRIVATE_BUS=1
  exec env -u DISPLAY -u WAYLAND_DISPLAY dbus-run-session -- "$0" "$@"
fi

home=$(mktemp -d)
trap 'kill "${keyring_pid:-}" 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A random password on standard input creates and unlocks the default collection.
head -c 24 /dev/urandom | base64 | tr -d '\n' \
  | gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/keyring.log" 2>&1 &
keyring_pid=$!

for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
       | grep -q 'boolean true'; then
    "$@"
    exit $?
  fi
  sleep 0.1
done
echo "the Secret Service did not come up:" >&2
cat "$home/keyring.log" >&2
exit 1
