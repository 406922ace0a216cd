#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a program in its own Xvfb server, the way a user starts it from the desktop.

Waits for its top-level window, optionally takes a screenshot, closes the window as a window
manager would (WM_DELETE_WINDOW) and reports the program's exit code as its own.

usage: xsession.py [--screenshot PNG] [--wait SECONDS] [--expect-name TEXT] [--expect-output REGEX]...
                   -- PROGRAM [ARGS...]
"""
import argparse
import os
import re
import shutil
import struct
import tempfile
import subprocess
import sys
import time
import zlib

try:
    from Xlib import X, display, protocol
except ImportError:
    raise SystemExit("missing: the Python X library (Debian package python3-xlib; scripts/setup.sh installs it)")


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screenshot")
    parser.add_argument("--wait", type=float, default=3.0)
    parser.add_argument("--expect-name")
    parser.add_argument("--expect-output", action="append", default=[],
                        help="a pattern that the program's output must match")
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    program = args.program[1:] if args.program[:1] == ["--"] else args.program

    xvfb, name = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=name)
        env.pop("QT_QPA_PLATFORM", None)
        output = tempfile.TemporaryFile()
        child = subprocess.Popen(program, env=env, stdout=output, stderr=subprocess.STDOUT)
        dpy = display.Display(name)
        deadline = time.time() + args.timeout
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
        time.sleep(args.wait)
        window = windows[0]
        title = window_name(dpy, window)
        print("window name:", title)
        if args.screenshot:
            save_screenshot(dpy, args.screenshot)
        if args.expect_name is not None and title != args.expect_name:
            print("expected window name %r, got %r" % (args.expect_name, title), file=sys.stderr)
            child.kill()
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
        output.seek(0)
        text = output.read().decode("utf-8", "replace")
        sys.stdout.write(text)
        for pattern in args.expect_output:
            if not re.search(pattern, text, re.MULTILINE):
                print("the program's output does not match %r" % pattern, file=sys.stderr)
                return 1
        return code
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
