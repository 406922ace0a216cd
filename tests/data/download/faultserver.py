#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A misbehaving HTTP server for the download tests, on 127.0.0.1 and a free port.
# Usage: faultserver.py LOGFILE [CERTFILE KEYFILE]
# Prints "PORT <n>" once it listens; logs "METHOD PATH RANGE" for each request it reads.
#   /nolength/...      200 without Content-Length; the body ends when the connection closes
#   /silent/...        reads the request and never answers
#   /cut/...           announces 1000 bytes, sends 400 and closes the connection
#   /slowhead/...      answers HEAD after 0.5 s, GET at once
#   /redirect/...?to=U 302 to U (any text, sent as it is)
#   /getredirect/...?to=U  HEAD as for any path, GET 302 to U
#   /loop/...          302 to itself
#   /chain/N/...       302 to /chain/N-1/..., the body at /chain/0/...
#   /endless/...       200 without Content-Length and a body that never ends
#   /chunked/...       HTTP/1.1, 200, a chunked body that never ends
#   /long/...          200 with twice the body and its Content-Length
#   /trickle/...       200 with the body's Content-Length, one byte every 0.1 s
#   /gzip/...          200, Content-Encoding gzip, no length: 64 MiB of zeros packed into some 64 KiB
#   /identity/...      the body, but 406 unless the request's Accept-Encoding is "identity"
# As a proxy (a request for http://host/path) it answers as for the path and logs the URL.
#   anything else      200 with the body and its Content-Length
import gzip
import http.server
import socket
import ssl
import sys
import time
import urllib.parse

BODY = bytes(range(256)) * 4  # 1024 bytes, the same for every path


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def record(self):
        with open(sys.argv[1], "a") as log:
            log.write("%s %s %s\n" % (self.command, self.path, self.headers.get("Range", "-")))

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def body(self, head, data, length=True):
        self.send_response(200)
        if length:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if not head:
            self.wfile.write(data)

    def answer(self, head):
        self.record()
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        target = urllib.parse.parse_qs(url.query).get("to", [""])[0]
        parts = path.split("/")
        if path.startswith("/silent/"):
            time.sleep(3600)
        elif path.startswith("/slowhead/"):
            if head:
                time.sleep(0.5)
            self.body(head, BODY)
        elif path.startswith("/cut/"):
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            if not head:
                self.wfile.write(BODY[:400])
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
        elif path.startswith("/redirect/") or (path.startswith("/getredirect/") and not head):
            self.redirect(target)
        elif path.startswith("/loop/"):
            self.redirect(self.path)
        elif path.startswith("/chain/") and parts[2] != "0":
            parts[2] = str(int(parts[2]) - 1)
            self.redirect("/".join(parts))
        elif path.startswith("/gzip/"):
            packed = gzip.compress(bytes(64 << 20), 9)
            self.send_response(200)
            self.send_header("Content-Encoding", "gzip")
            self.end_headers()
            if not head:
                self.wfile.write(packed)
        elif path.startswith("/identity/") and self.headers.get("Accept-Encoding", "") != "identity":
            self.send_response(406)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path.startswith("/endless/"):
            self.send_response(200)
            self.end_headers()
            try:
                while not head:
                    self.wfile.write(BODY * 64)
            except OSError:
                pass
        elif path.startswith("/chunked/"):
            self.protocol_version = "HTTP/1.1"
            self.close_connection = True
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = BODY * 64
            try:
                while not head:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            except OSError:
                pass
        elif path.startswith("/long/"):
            self.body(head, BODY * 2)
        elif path.startswith("/trickle/"):
            self.send_response(200)
            self.send_header("Content-Length", str(len(BODY)))
            self.end_headers()
            try:
                for i in range(0 if head else len(BODY)):
                    self.wfile.write(BODY[i:i + 1])
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
        else:
            self.body(head, BODY, not path.startswith("/nolength/"))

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
