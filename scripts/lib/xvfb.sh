# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts that show the real program on a private X server.
#   xvfb_start DIR   starts Xvfb on a free display (logging to DIR/xvfb.log), exports DISPLAY
#   xvfb_stop        ends that server
# The caller's EXIT trap should call xvfb_stop.

XVFB_PID=""

xvfb_start() {
    local dir=$1 i
    # -displayfd: the server picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$dir/xvfb.display" 2>"$dir/xvfb.log" &
    XVFB_PID=$!
    for i in $(seq 100); do
        if grep -q '^[0-9][0-9]*$' "$dir/xvfb.display" 2>/dev/null; then
            export DISPLAY=":$(cat "$dir/xvfb.display")"
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
}

xvfb_stop() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}
