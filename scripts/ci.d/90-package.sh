#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: one version everywhere, valid desktop entry and metadata, a lintian-clean
# build, and a real install on this machine: the installed program starts in Chinese, finds its
# catalogue, closes with exit code 0, and apt-get removes it without leftovers.
# Needs root (apt-get install); scripts/setup.sh has installed the tools and the zh_CN locale.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# It installs and removes a package.
. scripts/ci.d/lib/system-lock.sh
hold_system_lock

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

tmp=$(mktemp -d)
installed=""
cleanup() {
    # A failed check leaves no package behind.
    if [ -n "$installed" ] && [ -e /usr/bin/zelk-app-manager ]; then
        $SUDO apt-get remove -y -q zelk-app-manager >/dev/null 2>&1 || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "-- one version: CMake project, program, Debian changelog, AppStream release"
cmake_version=$(sed -n 's/^project(zelk-app-manager VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
program_version=$(sed -n 's/.*setApplicationVersion(QStringLiteral("\([^"]*\)")).*/\1/p' src/main.cpp)
debian_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
release_version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' resources/org.zelk.appmanager.metainfo.xml | head -n1)
echo "CMake $cmake_version, program $program_version, Debian $debian_version, AppStream $release_version"
[ -n "$cmake_version" ] || fail "no VERSION in project() of CMakeLists.txt"
[ "$program_version" = "$cmake_version" ] || fail "src/main.cpp says $program_version"
[ "${debian_version%-*}" = "$cmake_version" ] || fail "debian/changelog says $debian_version"
[ "$release_version" = "$cmake_version" ] || fail "the newest AppStream release is $release_version"

echo "-- validators"
desktop-file-validate resources/zelk-app-manager.desktop
appstreamcli validate --no-net --pedantic resources/org.zelk.appmanager.metainfo.xml

echo "-- dpkg-buildpackage"
bash scripts/package.sh >"$tmp/package.log" 2>&1 || { tail -n 60 "$tmp/package.log"; fail "package build"; }
deb=$(ls "$root"/build-deb/zelk-app-manager_"$cmake_version"-*_"$(dpkg --print-architecture)".deb)
echo "built $deb"

echo "-- lintian"
lintian --fail-on error,warning --display-info "$root"/build-deb/zelk-app-manager_*.changes

echo "-- apt-get install"
export DEBIAN_FRONTEND=noninteractive
installed=yes
(cd "$root/build-deb" && $SUDO apt-get install -y --no-install-recommends ./zelk-app-manager_*.deb)
[ -x /usr/bin/zelk-app-manager ] || fail "/usr/bin/zelk-app-manager not installed"
dpkg-query -L zelk-app-manager >"$tmp/files"
desktop-file-validate /usr/share/applications/zelk-app-manager.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.zelk.appmanager.metainfo.xml

echo "-- the installed program in zh_CN.UTF-8"
locale -a | grep -qi '^zh_CN\.utf-\?8$' || fail "locale zh_CN.UTF-8 not generated (scripts/setup.sh does it)"
mkdir -p "$tmp/home" "$tmp/cwd"
# Qt titles a window "<window title> — <display name>", or the window title alone when the two
# are equal: the window title is 应用管理器, so the window reads 应用管理器 only when the display
# name "App Manager" was translated. Started from an empty folder with a fresh home, so that only
# the installed catalogue can be found; closing the window must end it with exit code 0.
(cd "$tmp/cwd" && env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u XDG_DATA_DIRS HOME="$tmp/home" LANG=zh_CN.UTF-8 \
    /usr/bin/python3 "$root/tests/smoke/xsession.py" --wait 1 --expect-name 应用管理器 -- /usr/bin/zelk-app-manager) \
    || fail "the installed program did not show 应用管理器 or did not end with exit code 0 when closed"

echo "-- apt-get remove"
$SUDO apt-get remove -y zelk-app-manager
state=$(dpkg-query -W -f='${db:Status-Status}' zelk-app-manager 2>/dev/null || true)
case "$state" in
    not-installed | config-files | "") ;;
    *) fail "package state after removal: $state" ;;
esac
[ ! -e /usr/bin/zelk-app-manager ] || fail "/usr/bin/zelk-app-manager left behind"
while read -r f; do
    if [ -f "$f" ] || [ -L "$f" ]; then fail "$f left behind"; fi
done <"$tmp/files"
echo "removed cleanly"
