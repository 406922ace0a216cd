#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that debian/control's Build-Depends name everything the build needs: builds the package
# in a fresh, minimal Debian 12 tree (debootstrap --variant=buildd) that has nothing but them.
# Takes a few minutes and fetches about 300 MB of packages; not part of scripts/test.sh.
# Usage (as root): scripts/check-build-deps.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/debian-tree.sh
[ "$(id -u)" = 0 ] || { echo "run as root (debootstrap, chroot)" >&2; exit 1; }
need_debootstrap

tree=$PWD/build-chroot
mkdir -p build-check
log=$PWD/build-check/build-deps.log
remove_tree "$tree"
trap 'remove_tree "$tree"' EXIT
make_tree buildd "$tree" "$log"
copy_checkout "$tree/src/zelk-app-manager"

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
