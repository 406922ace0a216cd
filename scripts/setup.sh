#!/usr/bin/env bash
# Installs what building, running and testing zelk-app-manager needs on Debian 12.
# Usage: scripts/setup.sh [build]   (build: only what building needs, as debian/control's
# Build-Depends name it; scripts/test.sh installs the rest while it builds)
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev qttools5-dev qttools5-dev-tools
  libdtkwidget-dev libdtkgui-dev libdtkcore-dev
  zlib1g-dev libapt-pkg-dev libssl-dev
  # the compressions APT keeps its lists in
  liblz4-dev libzstd-dev liblzma-dev libbz2-dev
)
packages=(
  "${build_packages[@]}"
  # DTK's style and icon engines; the latter draw SVG icons through librsvg, which they load at
  # run time (without it every SVG icon is empty)
  dde-qt5integration librsvg2-2
  # Qt's own texts (the file dialog) in the window's language
  qttranslations5-l10n
  # tests: tools that the tests drive for real
  # (the end-to-end test reads the window's accessibility tree over a private D-Bus session)
  # (debconf-i18n: debconf's passthrough front end converts each text with Text::Iconv)
  xvfb xauth python3-xlib x11-utils python3-pyatspi at-spi2-core dbus-daemon dpkg-dev fakeroot dpkg-repack debconf debconf-i18n dctrl-tools nginx-light curl python3 openssl
  clang clang-format clang-tidy libclang-rt-14-dev util-linux
  # packaging
  debhelper lintian desktop-file-utils appstream locales fonts-wqy-microhei
  pkexec qdbus-qt5
)
if [ "${1:-}" = build ]; then packages=("${build_packages[@]}"); fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  install=(apt-get install -y --no-install-recommends)
  # A CI machine is made fresh for one run: dpkg need not wait for each file to reach the disk.
  if [ "${CI:-}" = true ]; then install+=(-o Dpkg::Options::=--force-unsafe-io); fi
  if ! $SUDO "${install[@]}" "${missing[@]}"; then
    $SUDO apt-get update
    $SUDO "${install[@]}" "${missing[@]}"
  fi
fi

# The packaging stage starts the installed program in Chinese.
if [ "${1:-}" != build ] && ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  $SUDO sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN\.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
