#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program in a mount namespace in which a fixture tree stands in for the
# system's package database and desktop entries, so that it reads them through its own paths.
# usage: e2e-namespace.sh ROOT PROGRAM SCREENSHOT [xsession.py options...]
set -eu
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
    echo "needs root and unshare for a mount namespace"
    exit 77
fi
here=$(dirname "$0")
root=$(cd "$1" && pwd)
program=$2
screenshot=$3
shift 3
exec unshare -m --propagation private sh -c '
    set -eu
    root=$1; here=$2; program=$3; screenshot=$4; shift 4
    for dir in /var/lib/dpkg /var/lib/apt/lists /etc/apt /usr/share/applications; do
        mount --bind "$root$dir" "$dir"
    done
    home=$(mktemp -d)
    trap "rm -rf \"$home\"" EXIT
    HOME=$home LANG=zh_CN.UTF-8 /usr/bin/python3 "$here/xsession.py" --screenshot "$screenshot" "$@" -- "$program"
' e2e "$root" "$here" "$program" "$screenshot" "$@"
