#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 that speaks the OpenAI web API's JSON, for the OpenAI module's tests. Prints its
port on the first line and serves until it is ended (or for 120 seconds).

Usage: openai_stub.py CERT KEY RECORD REPLIES

RECORD   a file to which every request is appended as one JSON line: "method", "path", "headers" (names in lower
         case), "connection" (a number per TLS connection), "json" (the body parsed by Python's json module, or
         null), "parts" (a multipart body parsed by Python's email parser: name, filename, content type and the
         content as text or, for a file, as hex) and "length" (the body's byte count).
REPLIES  a JSON file: path -> reply. A reply is {"body": text, "status": number, "chunked": bool}, or {"raw": text},
         whose characters (code points below 256) are written as the bytes of the whole response, after which the
         connection stays open until the client closes it; a path absent from the table gets
         {"error": {"message": "no reply for <path>"}}; the reply "silent" answers nothing. A reply's "delay" (seconds)
         holds it back that long.
"""

import email.parser
import email.policy
import http.server
import itertools
import json
import ssl
import sys
import threading
import time

RECORD = sys.argv[3]
REPLIES = json.load(open(sys.argv[4]))
LOCK = threading.Lock()
CONNECTIONS = itertools.count(1)


def parse_parts(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    parts = []
    for part in message.iter_parts():
        content = part.get_payload(decode=True) or b""
        filename = part.get_filename()
        parts.append({"name": part.get_param("name", header="content-disposition"), "filename": filename,
                      "content_type": part.get_content_type() if filename else None,
                      "content": content.hex() if filename else content.decode("utf-8", "replace")})
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.connection_number = next(CONNECTIONS)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        content_type = self.headers.get("Content-Type", "")
        record = {"method": self.command, "path": self.path, "connection": self.connection_number,
                  "headers": {name.lower(): value for name, value in self.headers.items()},
                  "json": None, "parts": None, "length": len(body)}
        if content_type == "application/json":
            try:
                record["json"] = json.loads(body)
            except ValueError:
                pass
        elif content_type.startswith("multipart/form-data"):
            record["parts"] = parse_parts(content_type, body)
        with LOCK, open(RECORD, "a") as out:
            out.write(json.dumps(record) + "\n")
        reply = REPLIES.get(self.path, {"body": json.dumps({"error": {"message": "no reply for " + self.path}})})
        if reply == "silent":
            threading.Event().wait(60)
            return
        if "raw" in reply:
            self.wfile.write(reply["raw"].encode("latin-1"))
            self.wfile.flush()
            # Nothing more is answered on this connection: what the client does next is its own doing.
            self.rfile.read()
            self.close_connection = True
            return
        if reply.get("delay"):
            time.sleep(reply["delay"])
        data = reply["body"].encode()
        self.send_response(reply.get("status", 200))
        self.send_header("Content-Type", "application/json")
        if reply.get("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            half = len(data) // 2
            for piece in (data[:half], data[half:], b""):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
        else:
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        self.wfile.flush()


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Timer(120, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
