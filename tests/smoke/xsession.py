#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a program in its own Xvfb server, the way a user starts it from the desktop.

Waits for its top-level window, optionally checks what the window shows through its accessibility
tree (AT-SPI, as a screen reader reads it), takes a screenshot, closes the window as a window
manager would (WM_DELETE_WINDOW) and reports the program's exit code as its own.

usage: xsession.py [--screenshot PNG] [--wait SECONDS] [--expect-name TEXT]
                   [--expect-text REGEX]... [--expect-row NAME]... -- PROGRAM [ARGS...]

--expect-text: some object of the window (other than a list's row) names, describes or holds a text
that matches REGEX.
--expect-row: a list of the window has exactly these rows, in this order (repeat for each row).
Both run the session in a private D-Bus session bus with its own accessibility bus.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

try:
    from Xlib import X, Xatom, display, protocol
except ImportError:
    raise SystemExit("missing: the Python X library (Debian package python3-xlib; scripts/setup.sh installs it)")

AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Set in the environment of the copy of this script that runs inside its own D-Bus session.
PRIVATE_BUS_MARK = "AM_XSESSION_PRIVATE_BUS"


def start_xvfb():
    if shutil.which("Xvfb") is None:
        raise SystemExit("missing: Xvfb (Debian package xvfb; scripts/setup.sh installs it)")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def top_windows(dpy):
    found = []
    stack = [dpy.screen().root]
    while stack:
        window = stack.pop()
        try:
            cls = window.get_wm_class()
            attrs = window.get_attributes()
        except Exception:
            continue
        if cls and attrs.map_state == X.IsViewable:
            found.append(window)
        try:
            stack.extend(window.query_tree().children)
        except Exception:
            pass
    return found


def save_screenshot(dpy, path):
    """Writes the root window as a PNG file, with nothing but the X connection and zlib."""
    screen = dpy.screen()
    width, height = screen.width_in_pixels, screen.height_in_pixels
    image = screen.root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    stride = len(data) // height
    if stride < width * 4:
        raise SystemExit("screenshot: a %d-bit screen is not supported (Xvfb gives 24 bits in 32)" % screen.root_depth)
    rows = bytearray()
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        rgb = bytearray(width * 3)
        # X's 24-bit ZPixmap on a little-endian server: blue, green, red, unused.
        rgb[0::3] = row[2::4]
        rgb[1::3] = row[1::4]
        rgb[2::3] = row[0::4]
        rows += b"\0" + rgb

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        out.write(chunk(b"IEND", b""))


def window_name(dpy, window):
    utf8 = dpy.intern_atom("UTF8_STRING")
    prop = window.get_full_property(dpy.intern_atom("_NET_WM_NAME"), utf8)
    if prop is not None:
        value = prop.value
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    return window.get_wm_name() or ""


def enter_private_bus():
    """Runs this script again inside a D-Bus session of its own, so that the accessibility bus
    and its registry belong to this run alone."""
    if os.environ.get(PRIVATE_BUS_MARK) == "1":
        return
    runner = shutil.which("dbus-run-session")
    if runner is None:
        raise SystemExit("missing: dbus-run-session (Debian package dbus-daemon; scripts/setup.sh installs it)")
    if not os.access(AT_SPI_BUS_LAUNCHER, os.X_OK):
        raise SystemExit("missing: %s (Debian package at-spi2-core; scripts/setup.sh installs it)" % AT_SPI_BUS_LAUNCHER)
    env = dict(os.environ, **{PRIVATE_BUS_MARK: "1"})
    os.execve(runner, [runner, "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)


def import_atspi():
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, Gio, GLib
        import pyatspi
    except (ImportError, ValueError):
        raise SystemExit("missing: the Python AT-SPI library (Debian package python3-pyatspi; "
                         "scripts/setup.sh installs it)")
    return pyatspi, Atspi, Gio, GLib


def accessibility_bus_address(Gio, GLib, deadline):
    """Asks the session bus for the accessibility bus; the first call starts its launcher."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    error = None
    while time.time() < deadline:
        try:
            reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None)
            address = reply.unpack()[0]
            if address:
                return address
        except GLib.Error as failure:
            error = failure.message
        time.sleep(0.1)
    raise SystemExit("the accessibility bus did not start: %s" % (error or "no address"))


def publish_accessibility_bus(dpy, address):
    """Names the bus on the root window, as a desktop session does. Qt reads it there and connects
    at once when its accessibility bridge starts. Left to find a bus that runs already through
    D-Bus, Qt 5.15 registers the application before its connection is made, and the application
    never appears on the bus."""
    dpy.screen().root.change_property(dpy.intern_atom("AT_SPI_BUS"), Xatom.STRING, 8, address.encode())
    dpy.sync()


def accessible_texts(Atspi, node):
    texts = [node.get_name() or "", node.get_description() or ""]
    if "Text" in node.get_interfaces():
        texts.append(Atspi.Text.get_text(node, 0, -1) or "")
    return [t for t in texts if t]


LIST_ROLES = ("LIST", "LIST_BOX", "TREE", "TABLE")


def read_window(pyatspi, Atspi, pid, row_count):
    """What the program's accessibility tree shows: every text of every shown object but the rows
    of lists, and the rows of each list that has row_count of them (a list of the whole archive has
    tens of thousands, each a call over the bus). None while the program has not registered with
    the accessibility bus."""
    desktop = pyatspi.Registry.getDesktop(0)
    application = None
    for index in range(desktop.get_child_count()):
        candidate = desktop.get_child_at_index(index)
        if candidate is not None and candidate.get_process_id() == pid:
            application = candidate
            break
    if application is None:
        return None
    application.clear_cache()
    texts, lists = [], []
    stack = [application.get_child_at_index(i) for i in range(application.get_child_count())]
    while stack:
        node = stack.pop()
        # Hidden widgets stay in the tree: what they say is not shown.
        if node is None or not node.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        texts.extend(accessible_texts(Atspi, node))
        count = node.get_child_count()
        if node.get_role() in [getattr(Atspi.Role, role) for role in LIST_ROLES]:
            if count == row_count:
                rows = [node.get_child_at_index(i) for i in range(count)]
                lists.append([(row.get_name() or "") if row is not None else "" for row in rows])
            else:
                lists.append(["(%d rows)" % count])
            continue
        stack.extend(node.get_child_at_index(i) for i in reversed(range(count)))
    return texts, lists


def shows_expected(seen, patterns, rows):
    texts, lists = seen
    missing = [p for p in patterns if not any(re.search(p, t) for t in texts)]
    rows_ok = not rows or rows in lists
    return not missing and rows_ok, missing


def check_window(pyatspi, Atspi, GLib, pid, patterns, rows, deadline):
    """Reads the window until it shows what is expected or the deadline passes (the list is
    filled after the window appears, when the reload ends)."""
    seen = None
    context = GLib.MainContext.default()
    while time.time() < deadline:
        while context.iteration(False):
            pass
        try:
            seen = read_window(pyatspi, Atspi, pid, len(rows)) or seen
        except GLib.Error:
            pass  # an object that went while the tree was read: read it again
        if seen is not None and shows_expected(seen, patterns, rows)[0]:
            return True
        time.sleep(0.2)
    if seen is None:
        print("the program did not register with the accessibility bus", file=sys.stderr)
        return False
    texts, lists = seen
    for pattern in shows_expected(seen, patterns, rows)[1]:
        shown = [t if len(t) <= 60 else t[:59] + "…" for t in texts]
        print("no text of the window matches %r; its texts: %r" % (pattern, shown), file=sys.stderr)
    if rows and rows not in lists:
        print("expected a list with the rows %r; the window's lists: %r" % (rows, lists), file=sys.stderr)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screenshot")
    parser.add_argument("--wait", type=float, default=3.0)
    parser.add_argument("--expect-name")
    parser.add_argument("--expect-text", action="append", default=[],
                        help="a pattern that a text of the window's accessibility tree must match")
    parser.add_argument("--expect-row", action="append", default=[],
                        help="the name of a list row, in order; the rows of one list must be exactly these")
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    program = args.program[1:] if args.program[:1] == ["--"] else args.program
    accessibility = bool(args.expect_text or args.expect_row)
    if accessibility:
        enter_private_bus()
        pyatspi, Atspi, Gio, GLib = import_atspi()

    xvfb, name = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=name)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop(PRIVATE_BUS_MARK, None)
        # Held open for the whole run: the server forgets the root window's properties when its
        # last client leaves.
        dpy = display.Display(name)
        deadline = time.time() + args.timeout
        if accessibility:
            publish_accessibility_bus(dpy, accessibility_bus_address(Gio, GLib, deadline))
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        child = subprocess.Popen(program, env=env)
        windows = []
        while time.time() < deadline and child.poll() is None:
            windows = [w for w in top_windows(dpy) if w.get_wm_protocols()]
            if windows:
                break
            time.sleep(0.2)
        if not windows:
            print("no window appeared", file=sys.stderr)
            child.kill()
            return 1
        shown = not accessibility or check_window(pyatspi, Atspi, GLib, child.pid, args.expect_text,
                                                   args.expect_row, deadline)
        time.sleep(args.wait)
        window = windows[0]
        title = window_name(dpy, window)
        print("window name:", title)
        if args.screenshot:
            save_screenshot(dpy, args.screenshot)
        if args.expect_name is not None and title != args.expect_name:
            print("expected window name %r, got %r" % (args.expect_name, title), file=sys.stderr)
            shown = False
        if not shown:
            child.kill()
            child.wait()
            return 1
        delete = dpy.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=dpy.intern_atom("WM_PROTOCOLS"),
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        dpy.flush()
        try:
            code = child.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            print("the program did not end after its window was closed", file=sys.stderr)
            child.kill()
            return 1
        print("exit code:", code)
        return code
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
