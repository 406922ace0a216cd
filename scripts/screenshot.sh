#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshot of the real program on this machine's own data: the built
# binary under Xvfb, in zh_CN.UTF-8, reading the dpkg status file and this machine's APT lists.
# The lists are read as APT keeps them (compressed or not). A copy of them, with the Translation
# files of SCREENSHOT_TRANSLATIONS beside them when it is set, is bind-mounted over
# /var/lib/apt/lists in a mount namespace of the program alone; the system's lists stay as they are.
# Usage (as root): scripts/screenshot.sh [OUTPUT.png]     default: docs/screenshot.png
# SCREENSHOT_TRANSLATIONS: a folder of Translation files as Debian's archive names them
# (Translation-zh_CN.bz2, fetched with /usr/lib/apt/apt-helper download-file
# http://deb.debian.org/debian/dists/bookworm/main/i18n/Translation-zh_CN.bz2 DIR/Translation-zh_CN.bz2),
# placed as APT stores those of the bookworm main list.
# SCREENSHOT_WAIT: seconds between the window's appearance and the picture (default 20), long
# enough for the list to load.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
wait=${SCREENSHOT_WAIT:-20}

[ "$(id -u)" = 0 ] || { echo "run as root (the program gets a mount namespace of its own)" >&2; exit 1; }
for tool in Xvfb unshare import /usr/bin/convert /usr/lib/apt/apt-helper /usr/bin/python3; do
    command -v "$tool" >/dev/null \
        || { echo "missing: $tool (import, convert: apt-get install imagemagick; the rest: scripts/setup.sh)" >&2; exit 1; }
done
# The desktop the program is made for draws it with its own icon theme.
if ! dpkg-query -W -f='${Status}\n' deepin-icon-theme 2>/dev/null | grep -q '^install ok installed$'; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends deepin-icon-theme
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zelk-app-manager translations >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/lists" "$tmp/home"
cp -a /var/lib/apt/lists/. "$tmp/lists/"
if [ -n "${SCREENSHOT_TRANSLATIONS:-}" ]; then
    for f in "$SCREENSHOT_TRANSLATIONS"/Translation-*; do
        [ -f "$f" ] || continue
        name=$(basename "$f")
        lang=${name#Translation-}
        lang=${lang%%.*}
        suffix=${name#Translation-"$lang"}
        cp "$f" "$tmp/lists/deb.debian.org_debian_dists_bookworm_main_i18n_Translation-${lang//_/%5f}$suffix"
    done
fi
echo "package lists: $(ls "$tmp/lists" | grep -c _Packages), Translation files: $(ls "$tmp/lists" | grep -c _Translation-)"

# The catalogue beside the binary in the build tree is found through the binary's folder.
# XDG_CURRENT_DESKTOP=Deepin: DTK's platform theme, its title bar and icon theme, as on that desktop.
env -u LC_ALL -u LC_MESSAGES -u LANGUAGE HOME="$tmp/home" LANG=zh_CN.UTF-8 XDG_CURRENT_DESKTOP=Deepin \
    unshare --mount --propagation private \
    sh -c 'mount --bind "$1" /var/lib/apt/lists && shift && exec "$@"' sh "$tmp/lists" \
    /usr/bin/python3 tests/smoke/xsession.py --wait "$wait" --screenshot "$tmp/screen.png" \
    -- "$PWD/build/src/zelk-app-manager" >"$tmp/session.log" 2>&1 \
    || { cat "$tmp/session.log" >&2; exit 1; }
grep '^window name:' "$tmp/session.log"

# The screen is black around the window, and so is the window's shadow margin without a
# compositor: cut both off.
mkdir -p "$(dirname "$out")"
/usr/bin/convert "$tmp/screen.png" -bordercolor black -border 1 -trim +repage "$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"
