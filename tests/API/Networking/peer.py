#!/usr/bin/env python3
"""Peers on 127.0.0.1 for the raw connection tests. Prints the bound port on the first line, serves one job and
ends by itself within its time limit.

Modes:
  tcp-echo               accepts one client and echoes everything until it closes
  udp-echo               echoes every datagram (empty ones too) to its sender
  tcp-close              accepts one client and closes at once
  tcp-reset              accepts one client and closes with a reset
  tcp-send HEX DELAY     accepts one client and sends the bytes, one at a time with DELAY seconds between them
                         when DELAY is above 0, else in one write; then waits for the client to close
  tcp-stream HEX COUNT   accepts one client, sends the bytes, then COUNT zero bytes in pieces as fast as the client
                         takes them (until it closes), then waits for the client to close
  udp-send PORT HEX...   sends each HEX as one datagram to 127.0.0.1:PORT
  tls-sink CERT KEY DELAY
                         accepts one TLS client, reads nothing for DELAY seconds, then reads until the client
                         closes and prints the byte count and the SHA-256 of what it read
"""

import hashlib
import socket
import ssl
import struct
import sys
import time

LIMIT = 20.0


def tcp_server():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(LIMIT)
    print(server.getsockname()[1], flush=True)
    client, _ = server.accept()
    client.settimeout(LIMIT)
    return server, client


def drain(client):
    try:
        while client.recv(65536):
            pass
    except OSError:
        pass


def main():
    mode = sys.argv[1]
    if mode == "tcp-echo":
        _, client = tcp_server()
        try:
            while True:
                data = client.recv(65536)
                if not data:
                    break
                client.sendall(data)
        except OSError:
            pass
    elif mode == "udp-echo":
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        server.bind(("127.0.0.1", 0))
        server.settimeout(LIMIT)
        print(server.getsockname()[1], flush=True)
        end = time.monotonic() + LIMIT
        while time.monotonic() < end:
            try:
                data, sender = server.recvfrom(65536)
            except OSError:
                break
            server.sendto(data, sender)
    elif mode == "tcp-close":
        _, client = tcp_server()
        client.close()
        time.sleep(1)
    elif mode == "tcp-reset":
        _, client = tcp_server()
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        client.close()
        time.sleep(1)
    elif mode == "tcp-send":
        data = bytes.fromhex(sys.argv[2])
        delay = float(sys.argv[3])
        _, client = tcp_server()
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if delay > 0:
            for byte in data:
                client.sendall(bytes([byte]))
                time.sleep(delay)
        else:
            client.sendall(data)
        drain(client)
    elif mode == "tcp-stream":
        data = bytes.fromhex(sys.argv[2])
        left = int(sys.argv[3])
        _, client = tcp_server()
        piece = bytes(65536)
        try:
            client.sendall(data)
            while left > 0:
                client.sendall(piece[:min(left, len(piece))])
                left -= len(piece)
        except OSError:
            pass
        drain(client)
    elif mode == "udp-send":
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.bind(("127.0.0.1", 0))
        print(sender.getsockname()[1], flush=True)
        for text in sys.argv[3:]:
            sender.sendto(bytes.fromhex(text), ("127.0.0.1", int(sys.argv[2])))
    elif mode == "tls-sink":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server, client = tcp_server()
        secure = context.wrap_socket(client, server_side=True)
        time.sleep(float(sys.argv[4]))
        digest = hashlib.sha256()
        count = 0
        try:
            while True:
                data = secure.recv(65536)
                if not data:
                    break
                digest.update(data)
                count += len(data)
        except (OSError, ssl.SSLError):
            pass
        print(count, digest.hexdigest(), flush=True)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
