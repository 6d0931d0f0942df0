#!/usr/bin/env bash
# The Debian package of the Linux program, made by CPack from a built tree, unpacked and
# looked at: the program runs from its installed layout (/usr/bin/tarvo-checkin through
# its link, data/libapp.so beside the program), the kiosk recipe's units and scripts are
# where the units name them and pass systemd's own check, and the package depends on what
# the program loads at run time.
#
#   host/linux/packaging/package-test.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)"
work="$(mktemp -d /tmp/tarvo-package.XXXXXX)"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$work"/out/tarvo-checkin_*.deb)"
echo "package-test: $(basename "$deb")"
root="$work/root"
dpkg-deb -x "$deb" "$root"

for file in usr/lib/tarvo-checkin/tarvo_checkin usr/lib/tarvo-checkin/data/libapp.so \
            usr/lib/tarvo-checkin/tarvo-keyring usr/lib/tarvo-checkin/tarvo-kiosk-session \
            usr/lib/systemd/user/tarvo-checkin.service usr/lib/systemd/user/tarvo-keyring.service \
            usr/lib/systemd/user/tarvo-kiosk.target usr/lib/systemd/system/tarvo-kiosk@.service \
            usr/share/tarvo-checkin/org.freedesktop.secrets.service usr/share/doc/tarvo-checkin/README.md; do
  [ -e "$root/$file" ] || fail "$file is not in the package"
done
[ "$(readlink "$root/usr/bin/tarvo-checkin")" = ../lib/tarvo-checkin/tarvo_checkin ] || fail "/usr/bin/tarvo-checkin"
for program in tarvo_checkin tarvo-keyring tarvo-kiosk-session; do
  [ -x "$root/usr/lib/tarvo-checkin/$program" ] || fail "$program is not executable"
done
# Every program a unit or the D-Bus entry starts is in the package.
for started in $(grep -ho '^\(ExecStart\|Exec\)=[^ ]*' "$root"/usr/lib/systemd/*/* "$root"/usr/share/tarvo-checkin/* |
                 sed 's/^[A-Za-z]*=//' | sort -u); do
  case "$started" in
    /usr/bin/cage) ;; # from the package cage
    *) [ -e "$root$started" ] || fail "$started (started by a unit) is not in the package" ;;
  esac
done

depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6quick6 libqt6keychain1 libqrcodegencpp1 qt6-wayland qml6-module-qtquick-templates gnome-keyring cage; do
  case ", $depends," in *" $needed"[\ ,\(]*) ;; *) fail "the package does not depend on $needed: $depends" ;; esac
done

# The installed program starts from its link and loads its application (offscreen, the
# settings in a folder of its own), and stays up until it is ended.
(cd "$work" && exec env XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$root/usr/bin/tarvo-checkin" >"$work/run.log" 2>&1) &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$work/run.log" >&2; fail "the installed program did not stay up"; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
! grep -q "cannot load the application" "$work/run.log" || fail "the installed program did not load data/libapp.so"

# systemd's own check of the units (the programs of this package are not installed here:
# they were looked for in the unpacked tree above).
if command -v systemd-analyze >/dev/null; then
  for unit in "$root"/usr/lib/systemd/user/* "$root"/usr/lib/systemd/system/tarvo-kiosk@.service; do
    problems="$(systemd-analyze verify --man=no "$unit" 2>&1 |
                grep -v -e 'Command /usr/bin/tarvo-checkin is not executable' \
                        -e 'Command /usr/lib/tarvo-checkin/[a-z-]* is not executable' \
                        -e 'Unit graphical-session[a-z-]*.target not found' || true)"
    [ -z "$problems" ] || fail "systemd-analyze verify $(basename "$unit"): $problems"
  done
fi
echo "package-test: passed"
