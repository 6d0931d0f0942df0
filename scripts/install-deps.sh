#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests and the development
# server need. Idempotent: asks apt only for what is missing, and refreshes the
# package lists only when something is.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config git
  # the format check (scripts/format.sh)
  clang-format-14
  # the QML check (scripts/qmllint.sh reads qmllint's report with python3)
  python3
  # Qt 6.4 and the libraries on top of it
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-httpserver-dev qt6-websockets-dev qt6-qpa-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtqml qml6-module-qtqml-models
  libgl-dev libvulkan-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libqrcodegencpp-dev libssl-dev openssl
  fonts-inter
  # the real secure store under test: a private Secret Service
  dbus dbus-x11 gnome-keyring libsecret-tools libsecret-1-0
  # fuzzing: libFuzzer and the sanitizers of clang 14
  clang-14 libclang-rt-14-dev
  # rendering screens to look at them
  xvfb xauth
  # reading the QR codes of renders back
  zbar-tools
  # the Linux kiosk recipe under test: cage (with Xwayland) on its headless backend, Qt on Wayland, grim's
  # screenshots, the Debian package (dpkg-deb) and systemd's unit checks
  cage xwayland qt6-wayland grim dpkg-dev systemd
  # the Windows host: cross-built with mingw-w64, its tests run under 64-bit wine only
  g++-mingw-w64-x86-64-posix wine64
  # the point for Windows: its setup program (makensis), clicks on its window under wine
  nsis xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: these Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. Either run this script as root" >&2
    echo "(su -c ./scripts/install-deps.sh), or install sudo, or install the packages yourself:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
