#!/usr/bin/env bash
# The Linux kiosk recipe, headless: cage with its headless backend runs the recipe's
# session (tarvo-kiosk-session) for a kiosk user, the point on Qt's Wayland platform
# plugin, against a development server of its own.
#
#   host/linux/packaging/kiosk-test.sh BUILD_DIR [SHOTS_DIR]
#
#   1. The kiosk user binds the point to br-abaya (tarvo_devbind) in a session whose
#      Secret Service is the recipe's own keyring, started by D-Bus (tarvo-keyring); the
#      keyring's files are the kiosk user's only.
#   2. A new session, as after a restart, whose keyring is slow to come: the point starts
#      unbound with the store's notice; then the keyring starts (unlocked from its file,
#      no one types anything) and the point shows the served code by itself: a screenshot
#      of the compositor (grim) decodes to a code the server accepts for br-abaya.
#   3. The point's process is killed: the session starts it again, with the same binding.
#
# As root the kiosk user is "nobody" (cage will not run as root). Needs cage, grim, zbarimg,
# dbus-run-session, gnome-keyring-daemon (scripts/install-deps.sh). Exits non-zero when a
# check fails, with the logs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="$(cd "${1:?usage: kiosk-test.sh BUILD_DIR [SHOTS_DIR]}" && pwd)"
point="$build/host/tarvo_checkin"
server="$build/devserver/tarvo_devserver"
devbind="$build/apps/checkin/tools/tarvo_devbind"
for tool in cage grim zbarimg dbus-run-session gnome-keyring-daemon setpriv; do
  command -v "$tool" >/dev/null || { echo "kiosk-test: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
for file in "$point" "$server" "$devbind"; do
  [ -x "$file" ] || { echo "kiosk-test: $file is not built" >&2; exit 1; }
done

work="$(mktemp -d /tmp/tarvo-kiosk.XXXXXX)"
chmod 755 "$work"
shots="${2:-$work/shots}"
pids=()   # processes of the test's own
groups=() # process groups of the kiosk user's sessions, each ended whole
failed=1
finish() {
  for group in "${groups[@]}"; do kill -- "-$group" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$failed" -ne 0 ]; then
    for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }; done >&2
  fi
  [ -n "${TARVO_KIOSK_KEEP:-}" ] && echo "kept: $work" >&2 || rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# The kiosk user and its folders, as the recipe sets them up (README).
home="$work/home" run="$work/run"
mkdir -p "$home" "$run" "$shots"
chmod 700 "$run"
kiosk=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$home" "$run" "$shots"
  kiosk=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
# The kiosk user's environment, and the sanitizers' options of a sanitizer tree.
sanitizers=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [ -n "${!name:-}" ] && sanitizers+=("$name=${!name}")
done
kiosk_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
           XDG_RUNTIME_DIR="$run" LANG=C.UTF-8 "${sanitizers[@]}")
as_kiosk() { "${kiosk[@]}" "${kiosk_env[@]}" "$@"; }
# A session of the kiosk user in a process group of its own, in the background: its
# process id (the group's) in $session.
session() {
  setsid "${kiosk[@]}" "${kiosk_env[@]}" "$@" <&0 &
  session=$!
  groups+=("$session")
}
# A build the kiosk user cannot reach (a tree under /root): it runs a copy instead.
if [ "${#kiosk[@]}" -gt 0 ] && ! "${kiosk[@]}" sh -c 'test -x "$1" && test -r "$2" && test -x "$3" && test -x "$4"' \
     reach "$point" "$(dirname "$point")/data/libapp.so" "$devbind" "$here/tarvo-keyring"; then
  mkdir -p "$work/bin/data" "$work/packaging"
  cp "$point" "$devbind" "$work/bin/"
  cp "$(dirname "$point")/data/libapp.so" "$work/bin/data/"
  cp "$here/tarvo-keyring" "$here/tarvo-kiosk-session" "$here/org.freedesktop.secrets.service" "$work/packaging/"
  chmod -R a+rX "$work/bin" "$work/packaging"
  point="$work/bin/tarvo_checkin" devbind="$work/bin/tarvo_devbind" here="$work/packaging"
fi
# D-Bus starts the recipe's keyring (or PROGRAM) when the point first asks for its store.
activation="$home/.local/share/dbus-1/services/org.freedesktop.secrets.service"
secret_service_by_dbus() { # secret_service_by_dbus PROGRAM
  as_kiosk mkdir -p "$(dirname "$activation")"
  sed "s|^Exec=.*|Exec=$1|" "$here/org.freedesktop.secrets.service" | as_kiosk tee "$activation" >/dev/null
}

# The development server, on ports the system picks.
# shellcheck source=../../../scripts/devpoint.sh
source "$root/scripts/devpoint.sh"
data="$work/server"
start_devserver "$server" "$data" "$work/server.log" 0 0 0 0
cloud="$(grep -o '"main": *"[^"]*"' "$data/addresses.json" | sed 's/.*"\(http[^"]*\)"/\1/')"
[ -n "$cloud" ] || fail "no cloud address in $data/addresses.json"
password="$(awk -v phone='"+77001000001"' 'BEGIN { RS = "}" }
  index($0, phone) { if (match($0, /"password": "[^"]*"/)) { print substr($0, RSTART + 13, RLENGTH - 14); exit } }' \
  "$data/demo-accounts.json")"

# 1. Bound by the kiosk user; the token goes to the recipe's keyring.
echo "kiosk-test: binding the point as the kiosk user"
secret_service_by_dbus "$here/tarvo-keyring"
(umask 077; printf '%s\n' "$password" >"$work/password")
session dbus-run-session -- "$devbind" --server "$cloud" --login +77001000001 --branch br-abaya \
  <"$work/password" >"$work/bind.log" 2>&1
wait "$session" || fail "the point was not bound"
kill -- "-$session" 2>/dev/null || true # its keyring with it
keyring="$home/.local/share/tarvo-checkin/keyring"
[ -s "$keyring/password" ] || fail "the keyring has no password file"
owner="$(id -u)"
[ "$(id -u)" -eq 0 ] && owner=65534
for path in "$keyring" "$keyring/password" "$keyring"/keyrings/*.keyring; do
  [ -e "$path" ] || fail "$path is missing"
  [ "$(stat -c %u "$path")" = "$owner" ] || fail "$path is not the kiosk user's"
  case "$(stat -c %a "$path")" in
    700 | 600) ;;
    *) fail "$path can be read by others ($(stat -c %a "$path"))" ;;
  esac
done

# 2. The session after a restart, its keyring held back until the test lets it start.
go="$run/keyring-go"
printf '#!/bin/sh\nwhile [ ! -e "%s" ]; do sleep 0.2; done\nexec "%s"\n' "$go" "$here/tarvo-keyring" >"$work/slow-keyring.sh"
chmod 755 "$work/slow-keyring.sh"
secret_service_by_dbus "$work/slow-keyring.sh"
# The compositor's output is turned half round (-r -r) so that cage composes the frame
# instead of showing the point's buffer directly, which its screen copy cannot read back.
session WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman TARVO_CHECKIN="$point" \
  TARVO_KIOSK_NO_SYSTEMD=1 dbus-run-session -- cage -d -r -r -- "$here/tarvo-kiosk-session" >"$work/kiosk.log" 2>&1

screen() { # screen NAME: a screenshot of the compositor; prints what zbar reads in it
  local file="$shots/$(printf '%03d' "$SECONDS")-$1.png"
  as_kiosk WAYLAND_DISPLAY=wayland-0 grim "$file" 2>/dev/null || return 0
  zbarimg --raw -q "$file" 2>/dev/null | head -n 1 || true
}
served() { # served TEXT: the server takes TEXT as a code of br-abaya now
  case "$1" in TARVO-SHIFT:1:br-abaya:*) ;; *) return 1 ;; esac
  "$server" ctl check-qr "$1" --data-dir "$data" 2>/dev/null | grep -q '"branch": "br-abaya"' &&
    "$server" ctl check-qr "$1" --data-dir "$data" 2>/dev/null | grep -q '"valid": true'
}
point_pid() { cat "$run/tarvo-checkin.pid" 2>/dev/null || true; }
wait_for_code() { # wait_for_code NAME SECONDS
  local deadline=$((SECONDS + $2)) text
  while [ $SECONDS -lt $deadline ]; do
    text="$(screen "$1")"
    if [ -n "$text" ] && served "$text"; then
      echo "kiosk-test: $1: the screen shows a served code of br-abaya"
      return 0
    fi
    sleep 1
  done
  fail "$1: no served code on the screen in $2 s (last read: '${text:-nothing}')"
}

# The point is up, its store not there yet: unbound, no code, for two reads 10 s apart (the
# store's time-out, and more than one retry).
deadline=$((SECONDS + 30))
until [ -n "$(point_pid)" ] && [ -S "$run/wayland-0" ]; do
  [ $SECONDS -lt $deadline ] || fail "the kiosk session did not start"
  sleep 0.2
done
sleep 4
[ -z "$(screen locked)" ] || fail "a code was shown while the store was not there"
sleep 10
[ -z "$(screen still-locked)" ] || fail "a code was shown while the store was not there"
echo "kiosk-test: without its store the point waits, unbound"
as_kiosk touch "$go"
wait_for_code "store-opened" 30

# 3. Killed: started again, with the same binding.
first="$(point_pid)"
kill -KILL "$first"
deadline=$((SECONDS + 20))
while [ "$(point_pid)" = "$first" ] || [ -z "$(point_pid)" ]; do
  [ $SECONDS -lt $deadline ] || fail "the point was not started again after it was killed"
  sleep 0.2
done
echo "kiosk-test: killed, the point was started again ($first -> $(point_pid))"
wait_for_code "after-kill" 30
failed=0
if [ -n "${2:-}" ]; then echo "kiosk-test: passed (screenshots: $shots)"; else echo "kiosk-test: passed"; fi
