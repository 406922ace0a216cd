#!/usr/bin/env bash
# Builds the Debian package from a copy of the work tree, so that neither build/ nor the
# work tree gets debhelper's files. The package lands in build-deb/:
#   build-deb/zelk-app-manager_<version>_<arch>.deb
# Usage: scripts/package.sh [extra dpkg-buildpackage options]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-deb
src=$out/zelk-app-manager

rm -rf "$out"
mkdir -p "$src"
tar -C "$root" --exclude=./.git --exclude='./build*' --exclude='./obj-*' \
    --exclude=./debian/.debhelper --exclude=./debian/zelk-app-manager \
    -cf - . | tar -C "$src" -xf -

cd "$src"
DEB_BUILD_OPTIONS="nocheck parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc -b "$@"
ls -l "$out"/*.deb
