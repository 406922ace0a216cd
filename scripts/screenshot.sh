#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshot of the real program on this machine's own data: the built
# binary under Xvfb, in zh_CN.UTF-8, reading the dpkg status file and this machine's APT lists.
# Lists that APT keeps compressed are decompressed into a private copy that is bind-mounted over
# /var/lib/apt/lists in a mount namespace of the program alone; the system's lists stay as they are.
# Usage (as root): scripts/screenshot.sh [OUTPUT.png]     default: docs/screenshot.png
# SCREENSHOT_WAIT (seconds, default 180) bounds the wait for the list to finish loading.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xsession.sh
out=${1:-docs/screenshot.png}
max_wait=${SCREENSHOT_WAIT:-180}

[ "$(id -u)" = 0 ] || { echo "run as root (the program gets a mount namespace of its own)" >&2; exit 1; }
for tool in Xvfb unshare import compare /usr/bin/convert /usr/lib/apt/apt-helper /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done
# The desktop the program is made for draws it with its own icon theme.
if ! dpkg-query -W -f='${Status}\n' deepin-icon-theme 2>/dev/null | grep -q '^install ok installed$'; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends deepin-icon-theme
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zelk-app-manager translations >/dev/null
bin=$PWD/build/src/zelk-app-manager

session_begin
tmp=$SESSION_DIR

mkdir -p "$tmp/lists" "$tmp/home"
for f in /var/lib/apt/lists/*_Packages*; do
    [ -f "$f" ] || continue
    name=$(basename "$f")
    /usr/lib/apt/apt-helper cat-file "$f" >"$tmp/lists/${name%%_Packages*}_Packages"
done
echo "package lists: $(ls "$tmp/lists" | wc -l)"

xvfb_start
# The catalogue beside the binary in the build tree is found through the binary's folder.
# XDG_CURRENT_DESKTOP=Deepin: DTK's platform theme, its title bar and icon theme, as on that desktop.
env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u QT_QPA_PLATFORM HOME="$tmp/home" LANG=zh_CN.UTF-8 \
    XDG_CURRENT_DESKTOP=Deepin \
    unshare --mount --propagation private \
    sh -c 'mount --bind "$1" /var/lib/apt/lists && exec "$2"' sh "$tmp/lists" "$bin" \
    >"$tmp/app.log" 2>&1 &
APP_PID=$!
window=$(/usr/bin/python3 scripts/lib/xwindow.py wait zelk-app-manager 60) \
    || { cat "$tmp/app.log" >&2; exit 1; }
id=${window%% *}

# Loading is over when the spinner stops: two frames a second apart that differ in no more
# pixels than a blinking text cursor has. The first frame is taken once the window has painted.
sleep 2
import -window "$id" "$tmp/prev.png"
settled=""
for i in $(seq "$max_wait"); do
    sleep 1
    import -window "$id" "$tmp/next.png"
    changed=$(compare -metric AE "$tmp/prev.png" "$tmp/next.png" null: 2>&1 || true)
    if [ "${changed%% *}" -lt 100 ] 2>/dev/null; then settled=yes; break; fi
    mv "$tmp/next.png" "$tmp/prev.png"
done
[ -n "$settled" ] || echo "warning: the window still changes after ${max_wait}s; taking it as it is" >&2

mkdir -p "$(dirname "$out")"
import -window "$id" "$tmp/shot.png"
# Without a compositor the window's transparent shadow margin comes out black: cut it off.
/usr/bin/convert "$tmp/shot.png" -bordercolor black -border 1 -trim +repage "$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"
