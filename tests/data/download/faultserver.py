#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A misbehaving HTTP server for the download tests, on 127.0.0.1 and a free port.
# Usage: faultserver.py LOGFILE [CERTFILE KEYFILE]
# Prints "PORT <n>" once it listens; logs "METHOD PATH RANGE" for each request it reads.
#   /nolength/...   200 without Content-Length; the body ends when the connection closes
#   /silent/...     reads the request and never answers
#   /cut/...        announces 1000 bytes, sends 400 and closes the connection
#   /slowhead/...   answers HEAD after 0.5 s, GET at once
#   anything else   200 with the body and its Content-Length
import http.server
import socket
import ssl
import sys
import time

BODY = bytes(range(256)) * 4  # 1024 bytes, the same for every path


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def record(self):
        with open(sys.argv[1], "a") as log:
            log.write("%s %s %s\n" % (self.command, self.path, self.headers.get("Range", "-")))

    def answer(self, head):
        self.record()
        if self.path.startswith("/silent/"):
            time.sleep(3600)
            return
        if self.path.startswith("/slowhead/") and head:
            time.sleep(0.5)
        if self.path.startswith("/cut/"):
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            if not head:
                self.wfile.write(BODY[:400])
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.send_response(200)
        if not self.path.startswith("/nolength/"):
            self.send_header("Content-Length", str(len(BODY)))
        self.end_headers()
        if not head:
            self.wfile.write(BODY)

    def do_HEAD(self):
        self.answer(True)

    def do_GET(self):
        self.answer(False)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
