#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that debian/control's Build-Depends name everything the build needs: builds the package
# in a fresh, minimal Debian 12 tree (debootstrap --variant=buildd) that has nothing but them.
# Takes a few minutes and fetches about 300 MB of packages; not part of scripts/test.sh.
# Usage (as root): scripts/check-build-deps.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || { echo "run as root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "missing: debootstrap (apt-get install debootstrap)" >&2; exit 1; }

mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
mirror=${mirror:-$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)}
[ -n "$mirror" ] || { echo "no Debian mirror found in the APT sources" >&2; exit 1; }

tree=$PWD/build-chroot
mkdir -p build-check
log=$PWD/build-check/build-deps.log
rm -rf "$tree"
trap 'rm -rf "$tree"' EXIT
debootstrap --variant=buildd bookworm "$tree" "$mirror" >"$log" 2>&1 \
    || { tail -n 20 "$log"; exit 1; }
cp /etc/resolv.conf "$tree/etc/resolv.conf"
mkdir -p "$tree/src/zelk-app-manager"
tar -C . --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$tree/src/zelk-app-manager" -xf -

# The tree's /proc is mounted in a mount namespace of this command alone, so nothing stays mounted.
unshare --mount --propagation private sh -c '
    mount -t proc proc "$1/proc"
    exec chroot "$1" sh -ec "
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get build-dep -y -q --no-install-recommends /src/zelk-app-manager
        cd /src/zelk-app-manager
        DEB_BUILD_OPTIONS=\"nocheck parallel=$2\" dpkg-buildpackage -us -uc -b
    "' sh "$tree" "$(nproc)" >>"$log" 2>&1 \
    || { tail -n 40 "$log"; echo "FAIL: the package does not build from its Build-Depends" >&2; exit 1; }
ls "$tree"/src/zelk-app-manager_*.deb
echo "the package builds from its Build-Depends alone (log: build-check/build-deps.log)"
