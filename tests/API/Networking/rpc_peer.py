#!/usr/bin/env python3
"""An RPC peer on 127.0.0.1 written from the wire format alone. Prints its TCP port on the first line (server) or 0
(client), writes what it sees to REPORT one line at a time, and ends by itself within its time limit.

  rpc_peer.py server REPORT [--no-handshake] STEP...   hosts TCP and UDP on one port, serves one client
  rpc_peer.py client PORT REPORT [--no-handshake] STEP...   connects to a host at PORT

Frame: int32 LE total length (payload + 9), uint8 id, int32 LE payload length, payload.
Messages: 1 Client_UDP (int32 LE port), 2 Server_UDP, 3 Client_UDP_Received, 4 Server_UDP_Received, 5 RPC_Plain
(uint16 function id, int32 argument length, arguments), 6 RPC_Counter (uint16 id, int32 sequence, int32 length,
arguments).

Steps run after the hand-shake (or at once with --no-handshake):
  tcp:ID:HEX / udp:ID:HEX     one frame with that id and payload
  tcp-call:FID:HEX            RPC_Plain of function FID with those argument bytes, over TCP (udp-call over UDP)
  udp-counter:FID:SEQ:HEX     RPC_Counter over UDP (tcp-counter over TCP)
  tcp-bytes:HEX               raw bytes on the TCP stream
  sleep:SECONDS
  close                       closes both sockets and stops

Report lines: "handshake", "recv tcp ID HEX", "recv udp ID HEX", "closed".
"""

import select
import socket
import struct
import sys
import time

LIMIT = 20.0


def frame(message_id, payload):
    return struct.pack("<iBi", len(payload) + 9, message_id, len(payload)) + payload


class Peer:
    def __init__(self, report, tcp, udp, udp_target):
        self.report = open(report, "w")
        self.tcp = tcp
        self.udp = udp
        self.udp_target = udp_target
        self.buffer = b""
        self.can_udp = False
        self.closed = False

    def note(self, line):
        self.report.write(line + "\n")
        self.report.flush()

    def send_tcp(self, data):
        self.tcp.sendall(data)

    def send_udp(self, data):
        if self.udp_target:
            self.udp.sendto(data, self.udp_target)

    def on_message(self, channel, message_id, payload, sender):
        self.note("recv %s %d %s" % (channel, message_id, payload.hex()))
        if message_id == 1 and channel == "tcp" and len(payload) >= 4:
            (port,) = struct.unpack("<i", payload[:4])
            self.udp_target = (self.tcp.getpeername()[0], port)
            self.send_udp(frame(2, b""))
        elif message_id == 2 and channel == "udp":
            self.udp_target = sender
            self.send_udp(frame(4, b""))
        elif message_id == 4:
            self.can_udp = True
            if channel == "udp":
                self.send_udp(frame(3, b""))
            else:
                self.send_tcp(frame(3, b""))
            self.note("handshake")
        elif message_id == 3:
            self.can_udp = True
            self.note("handshake")

    def poll(self, seconds):
        end = time.monotonic() + seconds
        while not self.closed:
            left = end - time.monotonic()
            if left <= 0:
                return
            readable, _, _ = select.select([self.tcp, self.udp], [], [], min(left, 0.05))
            if self.tcp in readable:
                try:
                    data = self.tcp.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    self.note("closed")
                    self.closed = True
                    return
                self.buffer += data
                while len(self.buffer) >= 9:
                    total, message_id, length = struct.unpack("<iBi", self.buffer[:9])
                    if len(self.buffer) < total:
                        break
                    payload = self.buffer[9:total]
                    self.buffer = self.buffer[total:]
                    self.on_message("tcp", message_id, payload, None)
            if self.udp in readable:
                data, sender = self.udp.recvfrom(65536)
                # A datagram carries whole frames, one or more.
                while len(data) >= 9:
                    total, message_id, length = struct.unpack("<iBi", data[:9])
                    if total < 9 or total > len(data):
                        break
                    self.on_message("udp", message_id, data[9:total], sender)
                    data = data[total:]

    def run_step(self, step):
        parts = step.split(":")
        kind = parts[0]
        if kind in ("tcp", "udp"):
            data = frame(int(parts[1]), bytes.fromhex(parts[2]))
            (self.send_tcp if kind == "tcp" else self.send_udp)(data)
        elif kind in ("tcp-call", "udp-call"):
            arguments = bytes.fromhex(parts[2])
            data = frame(5, struct.pack("<Hi", int(parts[1]), len(arguments)) + arguments)
            (self.send_tcp if kind == "tcp-call" else self.send_udp)(data)
        elif kind in ("tcp-counter", "udp-counter"):
            arguments = bytes.fromhex(parts[3])
            data = frame(6, struct.pack("<Hii", int(parts[1]), int(parts[2]), len(arguments)) + arguments)
            (self.send_tcp if kind == "tcp-counter" else self.send_udp)(data)
        elif kind == "tcp-bytes":
            self.send_tcp(bytes.fromhex(parts[1]))
        elif kind == "sleep":
            self.poll(float(parts[1]))
        elif kind == "close":
            self.tcp.close()
            self.udp.close()
            self.closed = True

    def serve(self, steps, handshake):
        if handshake:
            end = time.monotonic() + LIMIT
            while not self.can_udp and not self.closed and time.monotonic() < end:
                self.poll(0.05)
        for step in steps:
            if self.closed:
                return
            self.run_step(step)
            self.poll(0.02)
        self.poll(LIMIT)


def main():
    role = sys.argv[1]
    if role == "server":
        report = sys.argv[2]
        rest = sys.argv[3:]
        # One port for both: retried until UDP can take the port TCP got.
        while True:
            server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            server.bind(("127.0.0.1", 0))
            port = server.getsockname()[1]
            udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                udp.bind(("127.0.0.1", port))
                break
            except OSError:
                server.close()
                udp.close()
        server.listen(1)
        server.settimeout(LIMIT)
        print(port, flush=True)
        tcp, _ = server.accept()
        peer = Peer(report, tcp, udp, None)
    else:
        port = int(sys.argv[2])
        report = sys.argv[3]
        rest = sys.argv[4:]
        print(0, flush=True)
        tcp = socket.create_connection(("127.0.0.1", port), timeout=LIMIT)
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        udp.bind(("127.0.0.1", 0))
        peer = Peer(report, tcp, udp, ("127.0.0.1", port))
    handshake = True
    if rest and rest[0] == "--no-handshake":
        handshake = False
        rest = rest[1:]
    if role != "server" and handshake:
        peer.send_tcp(frame(1, struct.pack("<i", udp.getsockname()[1])))
    peer.serve(rest, handshake)


if __name__ == "__main__":
    main()
