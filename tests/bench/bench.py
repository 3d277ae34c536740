#!/usr/bin/env python3
"""The player beside the runtimes users compare it with: each row runs the player and its anchor in turn, repeated,
and prints the medians and their ratio. Run through scripts/bench, which builds what it needs first.

Usage: tests/bench/bench.py <build folder> [--runs N] [--rows name,name,...]
Times are processor time of the measured part (start-up: wall time to exit, and peak RSS), medians of the runs. The
ratio is the median of the ratios of each run's player and anchor, measured one right after the other: this machine
changes speed by a third from one second to the next, and a ratio of the two medians could set a fast player beside
a slow anchor.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"
PASSES = 2_000_000
WHILE_PASSES = 1_000_000

LOVE_CONF = """function love.conf(t)
    t.window = false
    t.modules.window = false
    t.modules.graphics = false
    t.modules.audio = false
    t.modules.sound = false
end
"""
LOVE_MAIN = "function love.load() love.event.quit() end\n"


def run(command, cwd=None):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(" ".join(command) + " failed: " + done.stderr.strip()[-400:])
    return done.stdout


def lua_loop(setup, body, passes):
    """lua5.3 timing its own loop with os.clock, in nanoseconds per pass."""
    chunk = (setup + "\nlocal t0 = os.clock()\n" + body.replace("{N}", str(passes))
             + "\nio.write(string.format('%.2f', (os.clock() - t0) * 1e9 / " + str(passes) + "))")
    return float(run(["lua5.3", "-e", chunk]))


def start_to_exit(command, cwd):
    """Wall seconds from spawn to exit and the child's peak RSS in MiB.

    The peak comes from GNU time, which starts the program from its own small process: a program started straight
    from this interpreter would report at least the interpreter's resident size, which the kernel carries over
    to the program it executes."""
    with tempfile.NamedTemporaryFile(prefix="qen-bench-rss-") as peak:
        start = time.monotonic()
        done = subprocess.run([TIME, "-f", "%M", "-o", peak.name] + command, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.monotonic() - start
        if done.returncode != 0:
            raise RuntimeError(" ".join(command) + " exited with " + str(done.returncode))
        return elapsed, int(open(peak.name).read().split()[-1]) / 1024.0


class Bench:
    def __init__(self, build, work):
        self.build = build
        self.work = work
        self.love = shutil.which("love")
        self.love_game = os.path.join(work, "love")
        os.makedirs(self.love_game)
        with open(os.path.join(self.love_game, "conf.lua"), "w") as f:
            f.write(LOVE_CONF)
        with open(os.path.join(self.love_game, "main.lua"), "w") as f:
            f.write(LOVE_MAIN)
        self.xml = os.path.join(work, "arrays.xml")
        self.zlib_input = os.path.join(work, "zlib-input")
        rng = random.Random(37)
        words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz ") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
        chunk = b" ".join(rng.choice(words) for _ in range(200_000))
        with open(self.zlib_input, "wb") as f:
            while f.tell() < 50 * 1000 * 1000:
                f.write(chunk[: min(len(chunk), 50 * 1000 * 1000 - f.tell())])

    def tool(self, name):
        return os.path.join(self.build, "tests", "bench", name)

    def lua_case(self, name, passes=PASSES):
        return float(run([self.tool("qen_bench_lua"), name, str(passes)]))

    # Each row: a list of (label, player function, anchor function) measures, with units.
    def startup_player(self):
        return start_to_exit([os.path.join(self.build, "qen")], os.path.join(self.build, "examples", "hello"))

    def startup_love(self):
        return start_to_exit([self.love, self.love_game], self.work)

    def xml_player(self):
        write, read = run([self.tool("qen_bench_xml"), self.xml]).split()
        return float(write), float(read)

    def xml_python(self):
        script = ("import sys, time, xml.etree.ElementTree as E\n"
                  "t = time.process_time(); r = E.parse(sys.argv[1]).getroot(); read = time.process_time() - t\n"
                  "items = list(r.attrib.items())\n"
                  "t = time.process_time(); e = E.Element(r.tag)\n"
                  "for k, v in items: e.set(k, v)\n"
                  "E.ElementTree(e).write(sys.argv[1] + '.py.xml'); write = time.process_time() - t\n"
                  "print(write, read)\n")
        write, read = run([sys.executable, "-c", script, self.xml]).split()
        return float(write), float(read)

    def zlib_player(self):
        deflate, inflate = run([self.tool("qen_bench_zlib"), self.zlib_input]).split()
        return float(deflate), float(inflate)

    def zlib_python(self):
        script = ("import sys, time, zlib\n"
                  "data = open(sys.argv[1], 'rb').read()\n"
                  "t = time.process_time(); packed = zlib.compress(data); deflate = time.process_time() - t\n"
                  "t = time.process_time(); plain = zlib.decompress(packed); inflate = time.process_time() - t\n"
                  "assert plain == data\n"
                  "print(deflate, inflate)\n")
        deflate, inflate = run([sys.executable, "-c", script, self.zlib_input]).split()
        return float(deflate), float(inflate)


def rows(bench):
    """name -> (title, goal, [(measure, unit, player(), anchor() or None)]) with measures yielding one number each."""
    math_abs = lambda: lua_loop("local f = math.abs", "for i = 1, {N} do local v = f(1) end", PASSES)
    return {
        "startup": ("start to exit, examples/hello packed (anchor: LOVE headless, quits in love.load)", 1.0, [
            ("time", "ms", lambda: bench.startup_player(), (lambda: bench.startup_love()) if bench.love else "missing"),
        ]),
        "call": ("Lua->native call through the glue, Root.SystemInfo.ScaleDpi in a local (anchor: lua5.3 math.abs)",
                 1.5, [("call", "ns", lambda: bench.lua_case("call"), math_abs)]),
        "getter": ("property getter v.X on a Root.Vector2 (anchor: lua5.3 math.abs in a local)", 1.5, [
            ("getter", "ns", lambda: bench.lua_case("getter"), math_abs)]),
        "while": ("resumable while loop, one construct per line (anchor: lua5.3, loop variable global)", 3.0, [
            ("pass", "ns", lambda: bench.lua_case("while", WHILE_PASSES),
             lambda: lua_loop("", "n = 0\nwhile n < {N} do\nn = n + 1\nend", WHILE_PASSES))]),
        "xml": ("XML write/read, one object with two 100k-element number arrays (anchor: Python xml.etree)", 3.0, [
            ("write+read", "s", lambda: bench.xml_player(), lambda: bench.xml_python())]),
        "zlib": ("zlib deflate/inflate, 50 MB (anchor: Python zlib)", None, [
            ("deflate+inflate", "s", lambda: bench.zlib_player(), lambda: bench.zlib_python())]),
        "glue": ("generated glue beside a plain Lua C function call in the player's state", 1.5, [
            ("plain C function", "ns", lambda: bench.lua_case("plain"), None),
            ("scalar getter", "ns", lambda: bench.lua_case("scalar"), "plain"),
            ("borrowed record getter", "ns", lambda: bench.lua_case("record"), "plain"),
            ("method call", "ns", lambda: bench.lua_case("method"), "plain"),
        ]),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--rows", default="startup,call,getter,while,xml,zlib,glue")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    wanted = options.rows.split(",")
    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory(prefix="qen-bench-") as work:
        bench = Bench(build, work)
        table = rows(bench)
        unknown = [name for name in wanted if name not in table]
        if unknown:
            sys.exit("bench: unknown rows: " + ", ".join(unknown))
        # samples[(row, measure)] = {"player": [values], "anchor": [values]}; a value may be a tuple (two figures).
        samples = {}
        for _ in range(options.runs):
            for name in wanted:
                for measure, _, player, anchor in table[name][2]:
                    entry = samples.setdefault((name, measure), {"player": [], "anchor": []})
                    entry["player"].append(player())
                    if callable(anchor):
                        entry["anchor"].append(anchor())
        load_after = os.getloadavg()
        print("QEN Player benchmarks: medians of %d interleaved runs; load average %.2f before, %.2f after (%d CPUs)"
              % (options.runs, load_before[0], load_after[0], os.cpu_count()))
        for name in wanted:
            title, goal, measures = table[name]
            print("\n[%s] %s%s" % (name, title, "" if goal is None else "; goal <= %.1fx" % goal))
            for measure, unit, _, anchor in measures:
                entry = samples[(name, measure)]
                player = median(entry["player"])
                if anchor == "missing" or anchor is None:
                    anchors = None
                elif isinstance(anchor, str):
                    anchors = samples[(name, measures[0][0])]["player"]
                else:
                    anchors = entry["anchor"]
                anchor_values = median(anchors) if anchors else None
                ratios = paired_ratios(entry["player"], anchors) if anchors else None
                print_row(name, measure, unit, player, anchor_values, ratios, goal, anchor == "missing")


def median(values):
    if isinstance(values[0], tuple):
        return tuple(statistics.median(v[i] for v in values) for i in range(len(values[0])))
    return (statistics.median(values),)


def paired_ratios(players, anchors):
    """The median ratio of the run-by-run pairs, one per figure."""
    def figures(value):
        return value if isinstance(value, tuple) else (value,)
    pairs = [(figures(p), figures(a)) for p, a in zip(players, anchors)]
    return tuple(statistics.median(p[i] / a[i] if a[i] else float("inf") for p, a in pairs)
                 for i in range(len(pairs[0][0])))


def print_row(name, measure, unit, player, anchor, ratios, goal, missing):
    scale = 1000.0 if unit == "ms" else 1.0
    parts = measure.split("+")
    if name == "startup":
        labels = ["time (ms)", "peak RSS (MiB)"]
        player = (player[0] * scale, player[1])
        anchor = None if anchor is None else (anchor[0] * scale, anchor[1])
    else:
        labels = ["%s (%s)" % (part, unit) for part in parts]
    for i, label in enumerate(labels):
        line = "  %-28s player %10.3f" % (label, player[i])
        if anchor is None:
            line += "   anchor missing (love could not be installed)" if missing else ""
        else:
            ratio = ratios[i]
            verdict = "" if goal is None else ("  meets goal" if ratio <= goal else "  ABOVE GOAL")
            line += "   anchor %10.3f   ratio %6.2fx%s" % (anchor[i], ratio, verdict)
        print(line)


if __name__ == "__main__":
    main()
