#!/usr/bin/env bash
# The point for Windows, built and run here (the test command's Windows block):
#
#   scripts/windows.sh [LINUX_TREE]      (default build: its development server and
#                                         tarvo_screenshots are used)
#
#   1. the Windows Qt from ../shared/toolchains unpacked into build-windows/prefix;
#   2. the development server (Linux, loopback, ports of the system's choosing) started,
#      and the product build for Windows configured with its addresses in
#      build-windows/tree, built with warnings as errors and laid out in
#      build-windows/tree/dist (tarvo_deploy);
#   3. the adapter's and the secure store's tests under wine (null display driver);
#   4. end to end under wine on a private X server: the unbound point shows its sign-in,
#      tarvo_devbind.exe binds it, the point shows the served code (read back by zbar and
#      checked with the server), the next code after the renewal, and after a restart
#      still a code;
#   5. the setup program (makensis) and the update under wine, see host/win/package.
#
# Everything stays in build-windows/ (wine prefixes too); screenshots in
# build-windows/shots. Exits non-zero when a check fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
linux="$(cd "${1:-$root/build}" && pwd)"
cd "$root"
win="$root/build-windows"
kit=${TARVO_WINDOWS_QT:-$root/../shared/toolchains/winqt-6.4.2-mingw64.tar.xz}
jobs=$(nproc)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
devserver="$linux/devserver/tarvo_devserver"
screenshots="$linux/apps/checkin/tools/tarvo_screenshots"
e2e="$win/e2e"
shots="$win/shots"

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then "$wineserver" -k 2>/dev/null || true; fi
}
trap cleanup EXIT
fail() {
  echo "windows.sh: FAILED: $*" >&2
  exit 1
}
now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# --- 1. the toolkit -------------------------------------------------------------------
[ -f "$kit" ] || fail "no Windows Qt at $kit (TARVO_WINDOWS_QT names another; see ../shared/toolchains/README.md)"
stamp="$win/prefix/.unpacked-from"
sum=$(sha256sum "$kit" | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$sum" ]; then
  rm -rf "$win/prefix"
  mkdir -p "$win"
  tar -C "$win" -xJf "$kit"
  echo "$sum" >"$stamp"
fi

# --- 2. the server, and the point built against it -------------------------------------
rm -rf "$e2e" "$shots"
mkdir -p "$e2e" "$shots"
"$devserver" --data-dir "$e2e/devserver" --cloud-port 0 --edge-port 0 --services-port 0 --control-port 0 \
  >"$e2e/devserver.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  if "$devserver" ctl status --data-dir "$e2e/devserver" >/dev/null 2>&1; then break; fi
  sleep 0.1
done
"$devserver" ctl status --data-dir "$e2e/devserver" >/dev/null || fail "the development server did not start"
address() { # address KEY: an address of addresses.json
  awk -v key="\"$1\"" '$1 == key":" { gsub(/[",]/, "", $2); print $2; exit }' "$e2e/devserver/addresses.json"
}
directory=$(address directory)
probe=$(address probe)
manifest=$(address manifest)
cloud=$(awk '/"main":/ { gsub(/[",]/, "", $2); print $2; exit }' "$e2e/devserver/addresses.json")
ctl() { "$devserver" ctl "$@" --data-dir "$e2e/devserver"; }

started=$(now)
PKG_CONFIG_LIBDIR="$win/prefix/lib/pkgconfig" cmake -S . -B "$win/tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$win/prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/host/win/cmake/mingw-w64.cmake" \
  "-DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32;$win/prefix" -DPKG_CONFIG_ARGN=--define-prefix \
  -DCORVAT_BUILD_TESTS=OFF -DCORVAT_BUILD_DEVSERVER=OFF -DCORVAT_BUILD_BENCH=OFF -DCORVAT_PCH=ON \
  -DCORVAT_BUILD_TOOLS=ON -DTARVO_ENGINE_TESTS=ON -DTARVO_HOST_TESTS=OFF -DCORVAT_WERROR=ON -DCORVAT_VERSION_OVERRIDE= \
  -DCORVAT_DIRECTORY_URL="$directory" -DCORVAT_PROBE_URL="$probe" -DCORVAT_MANIFEST_URL="$manifest" >/dev/null
cmake --build "$win/tree" -j "$jobs"
cmake --build "$win/tree" --target tarvo_deploy
dist="$win/tree/dist"
echo "windows.sh: the Windows tree built and laid out in $(seconds_since "$started") s;" \
  "dist: $(du -sk "$dist" | cut -f1) KiB in $(find "$dist" -type f | wc -l) files"

# --- 3. tests under wine, headless ----------------------------------------------------
ctest --test-dir "$win/tree/host" --output-on-failure --no-tests=error -j "$jobs"

# --- 4. end to end on a private X server ----------------------------------------------
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$e2e/display" >"$e2e/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$e2e/display" ] && break; sleep 0.1; done
[ -s "$e2e/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$e2e/display")"
export WINEPREFIX="$e2e/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

# point_start DIR: the program of DIR started under wine; its pid in $point
point_start() {
  WINEQT_FORCE_STDERR_LOGGING=1 "$wine" "$1/tarvo_checkin.exe" >>"$e2e/point.log" 2>&1 &
  point=$!
  pids+=($point)
}
# points_running: whether a point runs in this prefix (a wine process of tarvo_checkin.exe
# with this WINEPREFIX; others on the machine may run points in prefixes of their own).
points_running() {
  local pid
  for pid in $(pgrep -f 'tarvo_checkin\.exe'); do
    grep -qxzF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && return 0
  done
  return 1
}
# close_points: every running point asked once to close as the desktop does (taskkill
# without /F posts WM_CLOSE to the top-level windows of its process), and waited for. A
# close takes some 2.3 s here; a point still running 30 s after it fails the run. Only
# points that show their screen are closed: wine's taskkill says it sent the close to a
# process that has no window yet, and it is lost.
close_points() {
  points_running || return 0
  "$wine" taskkill /IM tarvo_checkin.exe >/dev/null 2>&1 || true
  for _ in $(seq 1 300); do
    points_running || return 0
    sleep 0.1
  done
  fail "a point was still running 30 s after it was asked to close"
}
# point_close: the point started last closed, and its exit code checked.
point_close() {
  close_points
  wait "$point" || fail "the point ended with exit code $?"
}
# The X screen, once a second, into $e2e/stream (tarvo_screenshots).
"$screenshots" "$e2e/stream" 1 >/dev/null 2>&1 &
pids+=($!)
# shoot NAME: the next screenshot taken, kept as $shots/NAME.png
shoot() {
  local last next
  last=$(ls "$e2e/stream" 2>/dev/null | tail -n 1)
  for _ in $(seq 1 50); do
    next=$(ls "$e2e/stream" 2>/dev/null | tail -n 1)
    if [ -n "$next" ] && [ "$next" != "$last" ]; then break; fi
    sleep 0.1
  done
  sleep 0.2 # written whole
  cp "$e2e/stream/$next" "$shots/$1.png"
}
# code_on_screen NAME: the QR code on the screen now, or nothing; the screenshot kept as NAME
code_on_screen() {
  shoot "$1"
  zbarimg --quiet --raw "$shots/$1.png" 2>/dev/null | head -n 1 || true
}
# wait_code NAME SECONDS [NOT]: the first code on screen (other than NOT) within SECONDS
wait_code() {
  local end=$(($(date +%s) + $2)) code
  while [ "$(date +%s)" -lt "$end" ]; do
    code=$(code_on_screen "$1")
    if [ -n "$code" ] && [ "$code" != "${3:-}" ]; then echo "$code"; return 0; fi
  done
  return 1
}
served() { # served CODE: the server takes the code as valid now for br-abaya
  local answer
  answer=$(ctl check-qr "$1")
  grep -q '"valid": true' <<<"$answer" && grep -q '"branch": "br-abaya"' <<<"$answer"
}

# Unbound: the sign-in.
point_start "$dist"
sleep 8
shoot windows-sign-in
# Typed as on a keyboard, without a click first: the phone field has the focus.
xdotool type --delay 100 7001000001
sleep 2
shoot windows-sign-in-typed
point_close

# Bound through the point's own code, by tarvo_devbind.exe beside Qt's libraries.
mkdir -p "$e2e/bind"
cp "$win/tree/tarvo_devbind.exe" "$e2e/bind/"
password=$(awk -v phone='"+77001000001"' 'BEGIN { RS = "}" }
  index($0, phone) { if (match($0, /"password": "[^"]*"/)) { print substr($0, RSTART + 13, RLENGTH - 14); exit } }' \
  "$e2e/devserver/demo-accounts.json")
printf '%s\n' "$password" | WINEPATH="$dist/data" "$wine" "$e2e/bind/tarvo_devbind.exe" --server "$cloud" \
  --login +77001000001 --branch br-abaya >"$e2e/bind.log" 2>&1 || { cat "$e2e/bind.log"; fail "binding"; }

started=$(now)
point_start "$dist"
first=$(wait_code windows-bound 120) || fail "no code on screen within 120 s"
echo "windows.sh: first code under wine after $(seconds_since "$started") s: $first"
served "$first" || fail "the code on screen is not the server's: $first"
next=$(wait_code windows-renewed 45 "$first") || fail "no next code within 45 s"
served "$next" || fail "the next code is not the server's: $next"
echo "windows.sh: the next code: $next"
point_close

started=$(now)
point_start "$dist"
again=$(wait_code windows-restarted 120) || fail "no code after the restart"
served "$again" || fail "the code after the restart is not the server's: $again"
echo "windows.sh: after a restart, still bound; first code after $(seconds_since "$started") s: $again"
point_close

# --- 5. the setup program --------------------------------------------------------------
started=$(now)
cmake --build "$win/tree" --target tarvo_setup >/dev/null
cp "$win/tree/tarvo_checkin_setup.exe" "$e2e/setup-current.exe"
echo "windows.sh: setup program built in $(seconds_since "$started") s, $(du -k "$e2e/setup-current.exe" | cut -f1) KiB"
local_data="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local"
installed="$local_data/Programs/Tarvo Checkin"
utf16() { iconv -f UTF-16 -t UTF-8 "$1"; }

status=0
"$wine" "$e2e/setup-current.exe" /SUPPRESSMSGBOXES /VERYSILENT >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "the setup took an unknown switch (exit code $status)"
[ ! -e "$installed" ] || fail "the setup installed with an unknown switch"

# Over the running point, with the switches of the point's updates: it closes the point,
# installs, writes its log where /LOG says and starts the installed point.
point_start "$dist"
wait_code windows-before-setup 120 >/dev/null || fail "no code before the setup"
"$wine" "$e2e/setup-current.exe" /SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS \
  '/LOG=C:\tarvo setup logs\install.log' >/dev/null 2>&1 || fail "the setup failed with exit code $?"
wait "$point" || fail "the point closed by the setup ended with exit code $?"
[ -f "$installed/tarvo_checkin.exe" ] && [ -f "$installed/data/app.dll" ] && [ -f "$installed/qt.conf" ] ||
  fail "the setup did not install the laid-out folder"
utf16 "$WINEPREFIX/drive_c/tarvo setup logs/install.log" | grep -q "^started .*tarvo_checkin.exe" ||
  fail "no log where /LOG says, or no start in it"
code=$(wait_code windows-installed 120) || fail "the installed point shows no code"
served "$code" || fail "the installed point's code is not the server's"
echo "windows.sh: installed by the setup over the running point and started, bound: $code"

# --- 6. the update to the next version --------------------------------------------------
# The next version's setup program, from the same tree with another version.
cmake "$win/tree" -DCORVAT_VERSION_OVERRIDE=0.2.0+18 >/dev/null
cmake --build "$win/tree" --target tarvo_setup >/dev/null
cp "$win/tree/tarvo_checkin_setup.exe" "$e2e/setup-next.exe"
kept="$local_data/Tarvo/updates/checkin"
runner_log="$local_data/Tarvo/logs/tarvo-checkin-0.2.0-18.log"
downloads() { grep -c "GET /downloads/tarvo-checkin-0.2.0-18.exe" "$e2e/devserver.log" || true; }
# installed_stop: every running point closed, and wine idle
installed_stop() {
  close_points
  "$wineserver" -w
}
# wait_download BEFORE: until the server has served the next version's setup more than
# BEFORE times, and then nothing for 3 s (the point done with what it downloaded).
wait_download() {
  local lines
  for _ in $(seq 1 1200); do [ "$(downloads)" -gt "$1" ] && break; sleep 0.1; done
  [ "$(downloads)" -gt "$1" ] || fail "the point did not download the published setup"
  lines=$(wc -l <"$e2e/devserver.log")
  for _ in $(seq 1 40); do
    sleep 3
    [ "$(wc -l <"$e2e/devserver.log")" -eq "$lines" ] && return 0
    lines=$(wc -l <"$e2e/devserver.log")
  done
}

# A wrong digest: downloaded, never kept, never run.
installed_stop
grep -q '^"TarvoCheckin"=".*tarvo_checkin.exe' "$WINEPREFIX/user.reg" || fail "the setup wrote no start at logon"
ctl publish 0.2.0 18 "$e2e/setup-next.exe" --wrong-digest >/dev/null
point_start "$installed"
wait_download 0
installed_stop
[ ! -e "$kept" ] || fail "a setup with a wrong digest was kept"
[ ! -e "$runner_log" ] || fail "a setup with a wrong digest was run"
echo "windows.sh: a setup with a wrong digest was downloaded, neither kept nor run"

# The right digest: downloaded and kept by the running point, started at its next start;
# the setup closes it, installs and starts the new version, bound still.
before=$(downloads)
ctl publish 0.2.0 18 "$e2e/setup-next.exe" >/dev/null
point_start "$installed"
wait_download "$before"
for _ in $(seq 1 300); do grep -q '"tried":false' "$kept/update.json" 2>/dev/null && break; sleep 0.1; done
grep -q '"tried":false' "$kept/update.json" 2>/dev/null || fail "the published setup was not kept"
cmp -s "$kept/tarvo-checkin-0.2.0-18.exe" "$e2e/setup-next.exe" || fail "the kept setup is not the published one"
installed_stop
point_start "$installed"
wait "$point" || fail "the point closed by its update ended with exit code $?"
for _ in $(seq 1 600); do utf16 "$runner_log" 2>/dev/null | grep -q "^started " && break; sleep 0.1; done
utf16 "$runner_log" 2>/dev/null | grep -q "^started " || fail "the update's setup did not install and start the point"
utf16 "$runner_log" | grep -q "^setup 0.2.0+18: /SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS" ||
  fail "the update's setup was started with other switches: $(utf16 "$runner_log" | head -n 1)"
strings -e l "$installed/tarvo_checkin.exe" | grep -qx "0.2.0+18" || fail "the installed program is not 0.2.0+18"
code=$(wait_code windows-updated 120) || fail "the updated point shows no code"
served "$code" || fail "the updated point's code is not the server's"
echo "windows.sh: updated to 0.2.0+18 by its own download, bound: $code"
# The about card: the settings sheet behind the gear at the top right (y 92 is inside
# the gear whether the test-server bar above it shows yet or not).
xdotool mousemove --sync 1224 92 click 1
sleep 2
shoot windows-about-after-update
installed_stop

# --- 7. the uninstaller -------------------------------------------------------------------
"$wine" "$installed/uninstall.exe" /S >/dev/null 2>&1
"$wineserver" -w
[ ! -e "$installed" ] || fail "the uninstaller left the program"
grep -q 'Software\\\\Tarvo\\\\checkin' "$WINEPREFIX/user.reg" || fail "the uninstaller removed the preferences"
grep -q 'Generic: tarvo-checkin/deviceToken' "$WINEPREFIX/user.reg" || fail "the uninstaller removed the token"
! grep -q '^"TarvoCheckin"=' "$WINEPREFIX/user.reg" || fail "the uninstaller left the start at logon"
# The supervisor ended no point of this run as hung: the Qt engine answers its frame requests.
! grep -h "showed no frame\|crashed with" "$e2e/point.log" "$local_data/Tarvo/logs/checkin-supervisor.log" 2>/dev/null ||
  fail "the supervisor started a point again"
echo "windows.sh: uninstalled; the binding stays"
echo "windows.sh: passed; screenshots in $shots"
