"""The idle-links row of tests/bench/bench.py: a headless qen server hosting a raw TCP connection on loopback, holding
the clients it accepted, with no traffic on them. The server measures its own processor share (process time over
wall time) for a fixed wall time once it holds all its clients; the helper here makes the clients, plain sockets that
connect and then stay silent until the server ends. The anchor is the same server holding none."""
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

import games

LINKS = 500
# The server starts its clock this long after it holds every client, and measures for HOLD seconds of wall time.
SETTLE_SECONDS = 0.5
HOLD_SECONDS = 3.0
# A server that never gets its clients gives up after this many seconds.
GIVE_UP_SECONDS = 60


def server_project(port, links):
    """The server accepts every pending client each frame and keeps it; once it holds links of them and SETTLE_SECONDS
    passed, it times HOLD_SECONDS of wall time with os.clock (the process's processor time) and logs its share."""
    start = ("local s = Networking.ConnectionRaw() s:Host('127.0.0.1', %d, 0) "
             "rawset(_G, 'Idle', { s = s, held = {}, frames = 0 })" % port)
    done = " ".join([
        "local I = rawget(_G, 'Idle') local now = Root.Time.Now().TotalMilliseconds",
        "I.first = I.first or now",
        "if now - I.first > %d then %s return true end" % (
            GIVE_UP_SECONDS * 1000, games.SAY % "'Idle gave up holding ' .. #I.held"),
        "local c = I.s:Accept()",
        "while c ~= Root.null do I.held[#I.held + 1] = c c = I.s:Accept() end",
        "if #I.held < %d then return false end" % links,
        "I.full = I.full or now",
        "if now - I.full < %d then return false end" % (SETTLE_SECONDS * 1000),
        "if not I.t0 then I.t0 = now I.c0 = os.clock() I.frames = 0 return false end",
        "I.frames = I.frames + 1",
        "if now - I.t0 < %d then return false end" % (HOLD_SECONDS * 1000),
        games.SAY % ("string.format('Idle share %.3f %% over %d frames holding %d', "
                     "100 * (os.clock() - I.c0) * 1000 / (now - I.t0), I.frames, #I.held)"),
        "return true"])
    return ('<Root><Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>'
            '<Plugins Plugin="Networking"/><Plugins Plugin="App"/><API NodeType="namespace">'
            + games.rpc_function("Start", "", "", start) + games.rpc_function("PluginDone", "", "", done)
            + "</API></Root>\n")


def connect_peers(port, links, deadline):
    """links plain sockets connected to the server's port, made once it listens; they send nothing."""
    while not games.listening(port):
        if time.monotonic() > deadline:
            raise RuntimeError("the idle-links server never listened")
        time.sleep(0.02)
    peers = []
    try:
        for _ in range(links):
            peers.append(socket.create_connection(("127.0.0.1", port), timeout=10))
    except BaseException:
        for peer in peers:
            peer.close()
        raise
    return peers


def server_share(build, work, links):
    """The server's processor share in per cent while it holds links idle clients, and its frames a second."""
    port = games.free_port()
    package = games.rpc_package(work, "idle%d" % links, server_project(port, links))
    with tempfile.TemporaryDirectory(prefix="qen-idle-", dir=work) as run:
        shutil.copy(package, os.path.join(run, "app.qen"))
        server = subprocess.Popen([os.path.join(build, "qen")], cwd=run, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        peers = []
        try:
            if links:
                peers = connect_peers(port, links, time.monotonic() + GIVE_UP_SECONDS)
            server.wait(timeout=GIVE_UP_SECONDS + HOLD_SECONDS + 30)
        finally:
            for peer in peers:
                peer.close()
            if server.poll() is None:
                server.kill()
                server.wait()
        text = games.logs_of(run)
    found = re.findall(r"Idle share ([\d.]+) % over (\d+) frames holding (\d+)", text)
    if not found or int(found[-1][2]) != links:
        raise RuntimeError("the idle-links server printed no figure:\n" + text[-600:])
    share, frames, _ = found[-1]
    return float(share), int(frames) / HOLD_SECONDS
