# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts that show the real program on a private X server.
#   session_begin    makes the scratch folder $SESSION_DIR; on exit the program started as
#                    $APP_PID is ended, the X server stopped and the folder removed
#   xvfb_start       starts Xvfb on a free display (log in $SESSION_DIR/xvfb.log), exports DISPLAY
#   xvfb_stop        ends that server

XVFB_PID=""
APP_PID=""
SESSION_DIR=""

session_begin() {
    SESSION_DIR=$(mktemp -d)
    trap session_end EXIT
}

session_end() {
    if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; fi
    xvfb_stop
    if [ -n "$SESSION_DIR" ]; then rm -rf "$SESSION_DIR"; fi
}

xvfb_start() {
    local i
    # -displayfd: the server picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$SESSION_DIR/xvfb.display" 2>"$SESSION_DIR/xvfb.log" &
    XVFB_PID=$!
    for i in $(seq 100); do
        if grep -q '^[0-9][0-9]*$' "$SESSION_DIR/xvfb.display" 2>/dev/null; then
            export DISPLAY=":$(cat "$SESSION_DIR/xvfb.display")"
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$SESSION_DIR/xvfb.log" >&2
    return 1
}

xvfb_stop() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}
