#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Bokarti needs on Debian 12.
#   install-deps.sh          build and run
#   install-deps.sh --test   also everything the test suite uses
#   install-deps.sh --windows  what building Qt for Windows and bkt.exe needs
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkgconf
  qt6-base-dev qt6-base-dev-tools libxcb1-dev qt6-qpa-plugins
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n xdg-utils
)
test_packages=(
  iproute2 g++-mingw-w64-i686 desktop-file-utils dpkg-dev file
  xvfb x11-utils xdotool dbus-daemon dbus-bin trayer openbox
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
  at-spi2-core python3-pyatspi
  clang libclang-rt-14-dev
  sway waybar grim qt6-wayland mutter xwayland
  debhelper lintian devscripts appstream man-db clang-format
  wine wine64 imagemagick ccache
)
# Debian's qt6-base source, cross-built with mingw-w64 and the host's Qt tools.
windows_packages=(g++-mingw-w64-x86-64-posix qt6-base-dev-tools perl dpkg-dev icoutils nsis)
case "${1:-}" in
  --test) packages+=("${test_packages[@]}" "${windows_packages[@]}") ;;
  --windows) packages+=("${windows_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # A desktop's update service may hold the package manager's lock at login.
  wait_lock=(-o DPkg::Lock::Timeout=600)
  apt-get "${wait_lock[@]}" update
  apt-get "${wait_lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi
