#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run.sh under an X server, as scripts/check-fresh.sh --run runs it in a fresh tree: the
# server starts once scripts/setup.sh has installed it, and the run passes when the program's
# window appears (a screenshot of it goes to build/fresh-run.png).
set -euo pipefail
cd "$(dirname "$0")/../.."
export DISPLAY=:77
( until [ -x /usr/bin/Xvfb ]; do sleep 1; done
  exec /usr/bin/Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 ) &
server=$!
bash scripts/run.sh >build-run.log 2>&1 &
run=$!
trap 'kill "$run" "$server" 2>/dev/null || true' EXIT
deadline=$((SECONDS + 2400))
while kill -0 "$run" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    if command -v xwininfo >/dev/null && xwininfo -root -tree 2>/dev/null | grep -q '"App Manager"'; then
        sleep 3
        /usr/bin/python3 -c '
import sys; sys.path.insert(0, "tests/smoke")
from Xlib import display
import xsession
xsession.save_screenshot(display.Display(), "build/fresh-run.png")'
        tail -n 5 build-run.log
        echo "the window of scripts/run.sh appeared after ${SECONDS}s"
        exit 0
    fi
    sleep 2
done
cat build-run.log >&2
echo "FAIL: scripts/run.sh showed no window" >&2
exit 1
