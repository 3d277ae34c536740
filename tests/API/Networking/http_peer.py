#!/usr/bin/env python3
"""An HTTP/1.1 server on 127.0.0.1 for the HTTP client tests. Prints its port on the first line and serves until
it is ended (or for 60 seconds).

Usage: http_peer.py [CERT KEY]   with a certificate and key it serves HTTPS.

Paths:
  /length/N        N body bytes (letters A to Z repeated), by Content-Length
  /chunked         "hello world" in three chunks written apart, with chunk extensions and a trailer
  /close           "bye" by length, with "Connection: close"; the server then closes
  /lower           "lower" with lower-case header names and blanks around the value
  /nocontent       204 without a body
  /untilclose      "until close" with neither length nor chunks, ended by closing the connection
  /cutchunk        a chunked body cut off in its second chunk by closing the connection
  /badchunk        a chunked body whose size line is no number; the connection stays open
  /echo            the request as the server parsed it: request line, "Name: value" lines, empty line, body
  /form            a multipart/form-data body read with Python's email parser: one line per part,
                   "name|filename|content type|hex of the bytes"
  /big/N           N bytes, by length; /bigchunked/N the same in chunks of 64 KiB
  /count           the number of requests served on this connection so far
"""

import email.parser
import email.policy
import http.server
import socket
import ssl
import sys
import threading
import time


def letters(count):
    pattern = bytes(range(65, 91)) * (count // 26 + 1)
    return pattern[:count]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    served = 0

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length) if length else b""

    def send(self, data, extra=()):
        self.send_response(200)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def raw(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def handle_any(self):
        self.served_here = getattr(self, "served_here", 0) + 1
        body = self.body()
        path = self.path.split("?")[0]
        if path.startswith("/length/"):
            self.send(letters(int(path[8:])))
        elif path == "/chunked":
            self.raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
            for piece in [b"5;name=value\r\nhello\r\n", b"1\r\n \r\n", b"5 ; x=\"y\"\r\nworld\r\n"]:
                self.raw(piece)
                time.sleep(0.05)
            self.raw(b"0\r\nExpires: never\r\nX-Trailer: 1\r\n\r\n")
        elif path == "/close":
            self.send(b"bye", [("Connection", "close")])
            self.close_connection = True
        elif path == "/lower":
            self.raw(b"HTTP/1.1 200 OK\r\ncontent-length:\t5 \r\nconnection: keep-alive\r\n\r\nlower")
        elif path == "/nocontent":
            self.raw(b"HTTP/1.1 204 No Content\r\n\r\n")
        elif path == "/untilclose":
            self.raw(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil close")
            self.close_connection = True
        elif path == "/cutchunk":
            self.raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n10\r\nonly part")
            self.close_connection = True
        elif path == "/badchunk":
            self.raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
        elif path == "/echo":
            text = self.raw_requestline
            for name, value in self.headers.raw_items():
                text += ("%s: %s\r\n" % (name, value)).encode("latin-1")
            self.send(text + b"\r\n" + body)
        elif path == "/form":
            head = "Content-Type: %s\r\n\r\n" % self.headers["Content-Type"]
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head.encode() + body)
            lines = []
            for part in message.iter_parts():
                lines.append("%s|%s|%s|%s" % (part.get_param("name", header="content-disposition"),
                                              part.get_filename() or "", part.get_content_type(),
                                              part.get_payload(decode=True).hex()))
            self.send(("\n".join(lines) + "\n").encode())
        elif path.startswith("/big/"):
            self.send(b"x" * int(path[5:]))
        elif path.startswith("/bigchunked/"):
            left = int(path[12:])
            self.raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
            piece = b"x" * 65536
            while left > 0:
                part = piece[:min(left, 65536)]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                left -= len(part)
            self.raw(b"0\r\n\r\n")
        elif path == "/count":
            self.send(str(self.served_here).encode())
        else:
            self.send_error(404)

    do_GET = do_POST = do_PUT = do_HEAD = handle_any


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 2:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Timer(60, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
