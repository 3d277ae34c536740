#!/usr/bin/env python3
"""The sprite count search of scripts/bench-sprites: the largest number of 32 by 32 soft-disc sprites at seeded places
on an 800 by 600 canvas whose median frame time over 60 frames (after 10) stays within 16.67 ms; a doubling sweep from
500, then bisection to 3 %. The four programs (the player with one image draw per sprite, the player with one hologram
per sprite, LOVE, and the batched C limit) each draw one fixed count per process and quit, and the search here takes
their steps in turns, one step of each program a round, so that a stretch of load falls on every program alike. A
step over the frame budget is tried again once, in the next round, before the search counts it as failed: load only
ever slows a frame, so a step that once kept the budget is within the program's reach, and one disturbed step no
longer stops a search a whole step short.

Usage: sprite_search.py BUILD   (a build tree holding qen and examples/bench-holograms packed)
Prints each step on standard error and one summary line on standard output.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import games

BUDGET = 1000.0 / 60
START = 500
PRECISION = 0.03
FRAMES = 60


class Search:
    """One program's search: the next count to try, the largest that kept the budget and the smallest that did not.
    measure(count) returns the step's median frame time in milliseconds, or None when the program failed."""

    def __init__(self, name, measure):
        self.name = name
        self.measure = measure
        self.count = START
        self.low = 0
        self.high = 0
        self.retrying = False
        self.result = None
        self.failed = False
        self.steps = []

    @property
    def done(self):
        return self.failed or self.result is not None

    def step(self):
        median = self.measure(self.count)
        self.steps.append((self.count, median))
        if median is None:
            self.failed = True
            return
        if median > BUDGET and not self.retrying:
            # Over the budget once: the same count again next round before it counts.
            self.retrying = True
            return
        self.retrying = False
        if median <= BUDGET:
            self.low = self.count
        else:
            self.high = self.count
        if self.high == 0:
            self.count *= 2
        elif self.high - self.low <= max(self.low * PRECISION, 1):
            self.result = self.low
        else:
            self.count = (self.low + self.high) // 2


def search(programs, report=lambda line: None):
    """Runs every program's search, one step of each a round, until all are done; returns name -> count or None."""
    searches = [Search(name, measure) for name, measure in programs]
    while not all(s.done for s in searches):
        for s in searches:
            if not s.done:
                s.step()
                count, median = s.steps[-1]
                report("  %-10s %6d sprites  %s%s" % (s.name, count, "failed" if median is None else
                                                         "median %.2f ms" % median,
                                                         "  over budget, tried again next round" if s.retrying else ""))
    return {s.name: (None if s.failed else s.result) for s in searches}


class Programs:
    """The four programs at a fixed count each, under one display with a window manager."""

    def __init__(self, build, work, environment):
        self.build = build
        self.work = work
        self.environment = dict(environment, QEN_BENCH_FRAMES=str(FRAMES))
        self.games = games.Games(build, work, None)
        self.batched = None

    def player_images(self, count):
        package = self.games.package("sprites", games.canvas_project(games.FRAME_DRAW), disc=True)
        text = self.games.run_player(package, dict(self.environment, QEN_BENCH_COUNT=str(count)), timeout=900)
        return found(text, r"Frame %d median ([\d.]+) ms" % count)

    def player_holograms(self, count):
        package = os.path.join(self.build, "examples", "bench-holograms", "app.qen")
        text = self.games.run_player(package, dict(self.environment, QEN_BENCH_COUNT=str(count)), timeout=900)
        return found(text, r"Holograms %d median ([\d.]+) ms" % count)

    def love(self, count):
        folder = self.games.love_game("sprites", games.LOVE_WINDOW_CONF, games.LOVE_FRAME_MAIN, disc=True)
        done = subprocess.run(["love", folder], env=dict(self.environment, QEN_BENCH_COUNT=str(count)), timeout=900,
                              capture_output=True, text=True)
        return found(done.stdout, r"Frame %d median ([\d.]+) ms" % count)

    def limit(self, count):
        if self.batched is None:
            self.batched = os.path.join(self.work, "sprites_batched")
            flags = subprocess.run(["pkg-config", "--cflags", "--libs", "epoxy", "x11", "libpng"], capture_output=True,
                                   text=True).stdout.split()
            built = subprocess.run(["cc", "-O2", "-o", self.batched, os.path.join(games.HERE, "sprites_batched.c")]
                                   + flags)
            if built.returncode != 0:
                print("bench-sprites: the batched limit did not build", file=sys.stderr)
                self.batched = ""
        if not self.batched:
            return None
        done = subprocess.run([self.batched, games.DISC, str(count)], env=self.environment, timeout=900,
                              capture_output=True, text=True)
        return found(done.stdout, r"Sprites %d median ([\d.]+) ms" % count)


def found(text, pattern):
    figures = re.findall(pattern, text)
    return float(figures[-1]) if figures else None


def ratio(ours, theirs):
    return "%.2f" % (ours / theirs) if ours and theirs else "-"


def main():
    build = os.path.abspath(sys.argv[1])
    server, display = games.start_display()
    environment = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", vblank_mode="0")
    load_before = open("/proc/loadavg").read().split()[0]
    try:
        with tempfile.TemporaryDirectory(prefix="qen-sprites-") as work:
            programs = Programs(build, work, environment)
            table = [("images", programs.player_images), ("holograms", programs.player_holograms)]
            if shutil.which("love"):
                table.append(("LOVE", programs.love))
            else:
                print("bench-sprites: love is not installed; only the player is measured", file=sys.stderr)
            table.append(("limit", programs.limit))
            counts = search(table, lambda line: print(line, file=sys.stderr, flush=True))
    finally:
        server.terminate()
        server.wait()
    load = open("/proc/loadavg").read().split()[:3]
    images, holograms, theirs, limit = (counts.get(name) for name in ("images", "holograms", "LOVE", "limit"))

    def shown(count, missing):
        return count if count is not None else missing

    print("sprites at 60 fps  images %s (%s x LOVE, %s of the limit)  holograms %s (%s x LOVE, %s of the limit)  "
          "LOVE %s  limit %s  load %s before, %s" % (
              shown(images, "failed"), ratio(images, theirs), ratio(images, limit), shown(holograms, "failed"),
              ratio(holograms, theirs), ratio(holograms, limit), shown(theirs, "missing"), shown(limit, "failed"),
              load_before, " ".join(load)))


if __name__ == "__main__":
    main()
