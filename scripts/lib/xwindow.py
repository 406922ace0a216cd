#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finds and closes a program's top-level X window, as a user or a window manager would.

  xwindow.py wait  WM_CLASS [TIMEOUT]   print "<id> <name>" of the first mapped window of that
                                         class once there is one (exit 1 after TIMEOUT seconds)
  xwindow.py close WM_CLASS             ask every window of that class to close (WM_DELETE_WINDOW)

The name printed is the window's _NET_WM_NAME (UTF-8), the title that a desktop shows.
Uses Debian's python3-xlib; DISPLAY selects the X server.
"""
import sys
import time

from Xlib import X, display, protocol


def windows_of_class(d, wm_class):
    found = []
    for window in d.screen().root.query_tree().children:
        try:
            names = window.get_wm_class() or ()
            if wm_class in names and window.get_attributes().map_state == X.IsViewable:
                found.append(window)
        except Exception:  # the window went away meanwhile
            continue
    return found


def window_name(d, window):
    prop = window.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
    if prop is None:
        return window.get_wm_name() or ""
    value = prop.value
    return value.decode("utf-8") if isinstance(value, bytes) else str(value)


def wait_for(d, wm_class, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        windows = windows_of_class(d, wm_class)
        if windows:
            window = windows[0]
            print("0x%x %s" % (window.id, window_name(d, window)))
            return 0
        time.sleep(0.2)
    print("no window of class %s after %gs" % (wm_class, timeout), file=sys.stderr)
    return 1


def close(d, wm_class):
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    windows = windows_of_class(d, wm_class)
    for window in windows:
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    if not windows:
        print("no window of class %s to close" % wm_class, file=sys.stderr)
        return 1
    return 0


def main(argv):
    if len(argv) < 3 or argv[1] not in ("wait", "close"):
        print(__doc__, file=sys.stderr)
        return 2
    d = display.Display()
    if argv[1] == "wait":
        return wait_for(d, argv[2], float(argv[3]) if len(argv) > 3 else 30.0)
    return close(d, argv[2])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
