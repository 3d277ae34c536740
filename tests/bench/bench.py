#!/usr/bin/env python3
"""The player beside the runtimes users compare it with: each row runs the player and its anchor in interleaved
pairs, one right after the other, and prints both sides' figures, their ratio and each side's spread. Run through
scripts/bench, which builds what it needs first.

Usage: tests/bench/bench.py <build folder> [--runs N] [--jobs N] [--rows name,name,...]
Times are processor time of the measured part (frames and the RPC round trip: wall time; start-up and first frame: wall
time to exit, and peak RSS). A row runs its pairs back to back, so both sides of a row meet the same minute of the
machine's load, and each pair turns the order of the one before. A row of fixed work (all but the frame row) is summed
up by each side's fastest run, as noise only ever slows fixed work, and takes more pairs until each side's fastest run
is matched by a second within 3 %; the frame row is summed up by the median of the ratios of its pairs. The sprite row
is one count search whose four programs take their steps in turns (tests/bench/sprite_search.py).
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

import games
import handlers
import idle_links
import listbox
import user_games

TIME = "/usr/bin/time"
PASSES = 2_000_000
WHILE_PASSES = 1_000_000

# LOVE with every module the example does not use turned off, as the player loads only the modules a package lists:
# only the event module stays, for love.event.quit. The keyboard and mouse modules would open the video subsystem,
# which connects to any X display it finds.
LOVE_CONF = """function love.conf(t)
    t.window = false
    for _, name in ipairs({ "window", "graphics", "audio", "sound", "joystick", "physics", "video", "keyboard",
                            "mouse", "touch", "font", "image", "thread", "system", "math", "data", "timer" }) do
        t.modules[name] = false
    end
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


def every_frame_lua():
    """lua5.3 resuming EVERY_FRAME_RUNS coroutines of the every-frame body, Root.Delay replaced by coroutine.yield, for
    WAIT_FRAMES passes: PUC Lua's own resume and yield, the least the player's resume can cost. Nanoseconds a resume."""
    chunk = ("local cos, n = {}, 0\n"
             "local function body() while true do coroutine.yield() n = n + 1 end end\n"
             "for i = 1, %d do cos[i] = coroutine.create(body) end\n"
             "local t0 = os.clock()\n"
             "for f = 1, %d do for i = 1, #cos do coroutine.resume(cos[i]) end end\n"
             "io.write(string.format('%%.2f', (os.clock() - t0) * 1e9 / %d))"
             % (EVERY_FRAME_RUNS, WAIT_FRAMES, EVERY_FRAME_RUNS * WAIT_FRAMES))
    return float(run(["lua5.3", "-e", chunk]))


def headless():
    """The environment of the rows without a window: no display to connect to, whatever rows ran before."""
    return {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE", "vblank_mode")}


def start_to_exit(command, cwd, env=None):
    """Wall seconds from spawn to exit and the child's peak RSS in MiB.

    The peak comes from GNU time, which starts the program from its own small process: a program started straight
    from this interpreter would report at least the interpreter's resident size, which the kernel carries over
    to the program it executes."""
    with tempfile.NamedTemporaryFile(prefix="qen-bench-rss-") as peak:
        start = time.monotonic()
        done = subprocess.run([TIME, "-f", "%M", "-o", peak.name] + command, cwd=cwd, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.monotonic() - start
        if done.returncode != 0:
            raise RuntimeError(" ".join(command) + " exited with " + str(done.returncode))
        return elapsed, int(open(peak.name).read().split()[-1]) / 1024.0


class PairSide:
    """One side of two qen_bench_lua cases timed in turns in one process (Bench.lua_pair). The two figures of a run
    met the same speed of the machine, so their ratio is the run's own: a row sums such a measure up by the ratio of
    one run and shows how far the runs' ratios lie apart."""

    def __init__(self, bench, cases, side):
        self.bench = bench
        self.cases = cases
        self.side = side

    def __call__(self):
        return self.bench.lua_pair(self.cases, self.side)


def one_process(player, anchor):
    """Whether each run of a measure takes both its sides from one process."""
    return isinstance(player, PairSide) and isinstance(anchor, PairSide) and player.cases == anchor.cases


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

        self.games = games.Games(build, work, start_to_exit)
        self.getter_module = None
        # The figure of a pair's other side, by its cases, until that side asks for it.
        self.lua_pending = {}

    def checked_getter(self):
        """lua5.3 reading v.X through a C module's checked __index (tests/bench/checked_getter.c, built here)."""
        if self.getter_module is None:
            self.getter_module = os.path.join(self.work, "checked_getter.so")
            run(["cc", "-O2", "-shared", "-fPIC", "-I/usr/include/lua5.3", "-o", self.getter_module,
                 os.path.join(os.path.dirname(os.path.abspath(__file__)), "checked_getter.c")])
        setup = ("package.cpath = " + repr(os.path.join(self.work, "?.so"))
                 + "\nlocal p = require('checked_getter')(1, 2)")
        return lua_loop(setup, "for i = 1, {N} do local v = p.X end", PASSES)

    def checked_record(self):
        """lua5.3 reading t.Interval through a C module's __index that checks the object's type, its liveness and the
        key, and pushes the value kept for the key (tests/bench/checked_record.c, built here)."""
        module = os.path.join(self.work, "checked_record.so")
        if not os.path.exists(module):
            run(["cc", "-O2", "-shared", "-fPIC", "-I/usr/include/lua5.3", "-o", module,
                 os.path.join(os.path.dirname(os.path.abspath(__file__)), "checked_record.c")])
        setup = ("package.cpath = " + repr(os.path.join(self.work, "?.so"))
                 + "\nlocal t = require('checked_record')()")
        return lua_loop(setup, "for i = 1, {N} do local v = t.Interval end", PASSES)

    def rpc_player(self):
        milliseconds, self.rpc_bytes = games.rpc_player(self.build, self.work)
        return milliseconds / 1000

    def rpc_anchor(self):
        return games.pingpong(self.work, self.rpc_bytes) / 1000

    def tool(self, name):
        return os.path.join(self.build, "tests", "bench", name)

    def lua_case(self, name, passes=PASSES):
        return float(run([self.tool("qen_bench_lua"), name, str(passes)]))

    def lua_pair(self, cases, side):
        """Two cases of qen_bench_lua ("first,second": side 0 the first, side 1 the second) timed in turns in one
        process: a process's speed drifts with the machine's load over seconds, so two processes one after the other
        often run at different speeds. Whichever side a run asks for first times both; the other side then takes the
        same process's figure."""
        pending = self.lua_pending.pop(cases, None)
        if pending is None:
            pair = [float(x) for x in run([self.tool("qen_bench_lua"), cases, str(PASSES)]).split()]
            self.lua_pending[cases] = (1 - side, pair[1 - side])
            return pair[side]
        assert pending[0] == side
        return pending[1]

    def pair_side(self, cases, side):
        """A measure's side that lua_pair times in one process with the other side."""
        return PairSide(self, cases, side)

    # Each row: a list of (label, player function, anchor function) measures, with units.
    # Both sides without a display: a program that opens no window pays nothing for one.
    def startup_player(self):
        return start_to_exit([os.path.join(self.build, "qen")], os.path.join(self.build, "examples", "hello"),
                             headless())

    def startup_love(self):
        return start_to_exit([self.love, self.love_game], self.work, headless())

    def children(self, name, make, add):
        """Processor seconds of CHILD_ADDS adds in the player, measured by the project's script itself."""
        text = self.games.run_player(self.games.package(name, children_project(make, add)), dict(os.environ))
        return self.games.figure(text, r"Children ([\d.]+) ms", "the %s adds" % name) / 1000

    def named(self, named):
        """Processor seconds of one tick of NAMED_OBJECTS objects with a Ticked handler each, named or not."""
        text = self.games.run_player(self.games.package("named" if named else "unnamed", named_project(named)),
                                     dict(os.environ))
        return self.games.figure(text, r"Tick ([\d.]+) ms", "the named-objects tick") / 1000

    def waiting(self, count):
        """Processor seconds of a frame (the median of WAIT_FRAMES) while COUNT runs wait in Root.Delay."""
        text = self.run_runs_project("waiting-%d" % count, runs_project(count, WAITING_HANDLER))
        return self.games.figure(text, r"Frame %d median ([\d.]+) ms" % count, "the waiting frame") / 1000

    def every_frame_player(self):
        """Processor nanoseconds a resume of EVERY_FRAME_RUNS runs that go on every frame: the median frame with them
        less the median frame without, over their count."""
        text = self.run_runs_project("every-frame", runs_project(EVERY_FRAME_RUNS, EVERY_FRAME_HANDLER))
        return self.games.figure(text, r"Resume ([\d.]+) ns", "the player's resumes")

    def every_frame_love(self):
        """The same of LOVE: EVERY_FRAME_RUNS coroutines of the same body resumed in love.update."""
        folder = self.games.love_game("every-frame", LOVE_CONF.replace('"data", "timer"', '"data"'),
                                      LOVE_EVERY_FRAME_MAIN % EVERY_FRAME_RUNS)
        return self.games.figure(self.games.run_love(folder, headless()), r"Resume ([\d.]+) ns", "LOVE's resumes")

    def run_runs_project(self, name, project):
        """The log of a run of the Root-only project, packed with the App plug-in that keeps it going, without the
        pacing sleep."""
        if name not in self.games.packages:
            folder = os.path.join(self.work, "src-" + name)
            os.makedirs(os.path.join(folder, "API"))
            with open(os.path.join(folder, "project.xml"), "w") as f:
                f.write(project)
            with open(os.path.join(folder, "API", "plugins.xml"), "w") as f:
                f.write('<Root><Plugin Name="Root"/><Plugin Name="App" ProjectName="Bench"/></Root>\n')
            with open(os.path.join(folder, "API", "App.xml"), "w") as f:
                f.write('<App NodeType="namespace"/>\n')
            run([sys.executable, os.path.join(games.SOURCE, "tools", "qenpack.py"), folder, "-o",
                 os.path.join(folder, "app.qen"), "--api", os.path.join(games.SOURCE, "API")])
            self.games.packages[name] = os.path.join(folder, "app.qen")
        return self.games.run_player(self.games.packages[name], dict(headless(), QEN_LOG_OPTIONS="DisableSleep"))

    def resources(self, count):
        """Wall seconds from spawn to exit of a project of COUNT scene resources that quits in its start function."""
        package = self.games.package("resources-%d" % count, resources_project(count))
        return start_to_exit([os.path.join(self.build, "qen")], os.path.dirname(package), headless())[0]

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

    def model_read(self, relative, where, reads=20):
        """The fastest of the reads of a test model, in the reader's program or linked in, in seconds."""
        program = os.path.abspath(os.path.join(self.build, "qen-model-reader"))
        return float(run([self.tool("qen_bench_model"), program, os.path.join(TEST_MODELS, relative), where,
                          str(reads)])) / 1000

    def zlib_python(self):
        script = ("import sys, time, zlib\n"
                  "data = open(sys.argv[1], 'rb').read()\n"
                  "t = time.process_time(); packed = zlib.compress(data); deflate = time.process_time() - t\n"
                  "t = time.process_time(); plain = zlib.decompress(packed); inflate = time.process_time() - t\n"
                  "assert plain == data\n"
                  "print(deflate, inflate)\n")
        deflate, inflate = run([sys.executable, "-c", script, self.zlib_input]).split()
        return float(deflate), float(inflate)


TEST_MODELS = "/usr/share/assimp/models"

CHILD_ADDS = 20_000


def children_project(make, add):
    """A Root-only project that times CHILD_ADDS adds of fresh nodes to one holder, the nodes made beforehand."""
    code = ("local n = %d local holder = %s local nodes = {} for i = 1, n do nodes[i] = %s end "
            "local t0 = os.clock() for i = 1, n do holder:%s(nodes[i]) end local t = os.clock() - t0 "
            "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
            "string.format('Children %%.3f ms', t * 1000))) Root.Quit()" % (CHILD_ADDS, make, make, add))
    return ('<Root><Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>'
            '<API NodeType="namespace"><Children NodeType="function" Name="Start"><Script Code="%s"/></Children>'
            '</API></Root>' % games.attribute("load(%r)()" % code))


NAMED_OBJECTS = 400
NAMED_TICKS = 20


def named_project(named):
    """A stored scene of NAMED_OBJECTS objects, each with the same Ticked handler, named or not; the start function
    ticks the scene by hand and prints the processor time of a tick, the median of NAMED_TICKS after two."""
    handler = games.attribute("local t = this.Time")
    objects = "".join('<Game.Object Name="%s" TickCallInterval="0"><Event_Ticked Code="%s"/></Game.Object>'
                      % ("Object%d" % i if named else "", handler) for i in range(NAMED_OBJECTS))
    start = "\n".join([
        "local scene = Field", "scene.Frozen = false", "scene.AlwaysProcess = true",
        "local tick = scene:SceneTick()", "tick:CallVoid()", "tick:CallVoid()",
        "local times = {}",
        "for k = 1, %d do local t0 = os.clock() tick:CallVoid() times[k] = os.clock() - t0 end" % NAMED_TICKS,
        "table.sort(times)",
        games.SAY % 'string.format("Tick %%.4f ms", times[%d] * 1000)' % (NAMED_TICKS // 2),
        "Root.Quit()"])
    return ('<Root Name="BenchNamed"><Resources><Game.SceneResource Name="Field" Type="Game.Scene"><Formats>'
            '<Root.RFInternal/></Formats><Object><Game.Scene Name="Field"><Children>' + objects +
            '</Children></Game.Scene></Object></Game.SceneResource></Resources>'
            '<Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>'
            '<Plugins Plugin="Game"/><API NodeType="namespace"><Children NodeType="function" Name="Start">'
            '<Script Code="' + games.attribute(start) + '"/></Children></API></Root>\n')


WAITING_RUNS = 10_000
EVERY_FRAME_RUNS = 1_000
WAIT_FRAMES = 500
# The runs' own scripts: one that waits longer than the run lasts, and one that goes on every frame.
WAITING_HANDLER = "Root.Delay(Root.Time(100))"
EVERY_FRAME_HANDLER = "local n = 0\nwhile true do\n  Root.Delay(Root.Time(0))\n  n = n + 1\nend"


def runs_project(count, handler):
    """A Root-only project whose stored timer's Ticked handler is the run's script. App.PluginDone times WAIT_FRAMES
    frames (processor time between its calls, after a few frames to settle), raises the handler COUNT times, times
    as many frames again, and prints the median frame with the runs, and the difference per run as a resume's."""
    done = "\n".join([
        "return (function()",
        "local B = rawget(_G, 'B')",
        "if not B then B = { frame = 0, none = {}, with = {} } rawset(_G, 'B', B) end",
        "if not rawget(_G, 'Ready') then return false end",
        "B.frame = B.frame + 1",
        "local now = os.clock()",
        "local step = now - (B.last or now)",
        "B.last = now",
        "local f = B.frame",
        "if f > 20 and f <= 20 + %d then B.none[#B.none + 1] = step end" % WAIT_FRAMES,
        "if f == 21 + %d then for i = 1, %d do Clock:Ticked() end end" % (WAIT_FRAMES, count),
        "if f > 40 + %d and f <= 40 + %d then B.with[#B.with + 1] = step end" % (WAIT_FRAMES, 2 * WAIT_FRAMES),
        "if f < 41 + %d then return false end" % (2 * WAIT_FRAMES),
        "table.sort(B.none) table.sort(B.with)",
        "local none, with = B.none[%d], B.with[%d]" % (WAIT_FRAMES // 2, WAIT_FRAMES // 2),
        games.SAY % ('string.format("Frame %d median %%.6f ms", with * 1000)' % count),
        games.SAY % ('string.format("Resume %%.2f ns", (with - none) * 1e9 / %d)' % max(count, 1)),
        "return true",
        "end)()"])
    # The first touch of the stored timer loads it: the start script makes it before the frames are timed.
    start = "local limit = Clock.Limit\nrawset(_G, 'Ready', 1)"
    function = '<Children NodeType="function" Name="%s"%s><Script Code="%s"/></Children>'
    return ('<Root Name="BenchRuns"><Resources><Root.ObjectResource Name="Clock" Type="Root.Timer"><Formats>'
            '<Root.RFInternal/></Formats><Object><Root.Timer><Event_Ticked Code="%s"/></Root.Timer></Object>'
            '</Root.ObjectResource></Resources>'
            '<Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>'
            '<Plugins Plugin="App"/><API NodeType="namespace">%s%s</API></Root>\n'
            % (games.attribute(handler), function % ("Start", "", games.attribute(start)),
               function % ("PluginDone", ' Type="bool"', games.attribute(done))))


# LOVE's loop without its idle sleep, resuming the coroutines in love.update: the same timing as the player's project.
LOVE_EVERY_FRAME_MAIN = """local COUNT = %d
local cos, n = {}, 0
local function body() while true do coroutine.yield() n = n + 1 end end
function love.update(dt)
  for i = 1, #cos do coroutine.resume(cos[i]) end
end
function love.run()
  local frame, none, with, last = 0, {}, {}, os.clock()
  return function()
    love.event.pump()
    for name in love.event.poll() do if name == "quit" then return 0 end end
    love.timer.step()
    love.update(love.timer.getDelta())
    local now = os.clock()
    local step = now - last
    last = now
    frame = frame + 1
    if frame > 20 and frame <= 20 + FRAMES then none[#none + 1] = step end
    if frame == 21 + FRAMES then for i = 1, COUNT do cos[i] = coroutine.create(body) end end
    if frame > 40 + FRAMES and frame <= 40 + 2 * FRAMES then with[#with + 1] = step end
    if frame == 41 + 2 * FRAMES then
      table.sort(none) table.sort(with)
      local half = math.floor(FRAMES / 2)
      io.write(string.format("Resume %%.2f ns\\n", (with[half] - none[half]) * 1e9 / COUNT))
      return 0
    end
  end
end
""".replace("FRAMES", str(WAIT_FRAMES))

RESOURCE_OBJECTS = 12


def resources_project(count):
    """A Game project of COUNT scene resources of about 1 KB each (a scene of RESOURCE_OBJECTS placed objects), whose
    start function quits at once: each resource is read, gets its class under the application node and its script
    variable, and goes at the end."""
    scenes = []
    for i in range(count):
        objects = "".join('<Game.Object Name="Object%d"><Position X="%d" Y="%d"/></Game.Object>' % (k, k * 3, i % 97)
                          for k in range(RESOURCE_OBJECTS))
        scenes.append('<Game.SceneResource Name="Scene%d" Type="Game.Scene"><Formats><Root.RFInternal/></Formats>'
                      '<Object><Game.Scene Name="Scene%d"><Children>%s</Children></Game.Scene></Object>'
                      '</Game.SceneResource>' % (i, i, objects))
    return ('<Root Name="BenchResources"><Resources>' + "".join(scenes) + '</Resources>'
            '<Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>'
            '<Plugins Plugin="Game"/><API NodeType="namespace"><Children NodeType="function" Name="Start">'
            '<Script Code="Root.Quit()"/></Children></API></Root>\n')


def rows(bench):
    """name -> (title, goal, [(measure, unit, player() or None, anchor() or None or "plain", [goal])]): each measure
    yields a number or a tuple of numbers; a player of None repeats the row's first measure's player figure, an anchor
    that is a string takes the row's first measure's player figures as the anchor."""
    love = lambda measure: measure if bench.love else "missing"
    math_abs = lambda: lua_loop("local f = math.abs", "for i = 1, {N} do local v = f(1) end", PASSES)
    return {
        **handlers.rows(bench),
        "startup": ("start to exit, examples/hello packed, both without a display (anchor: LOVE without window and "
                    "with only the modules the example uses, quits in love.load)", (1.0, 0.8), [
            ("time", "ms", lambda: bench.startup_player(), (lambda: bench.startup_love()) if bench.love else "missing"),
        ]),
        # Each step's anchor is the step below it, so a start whose work per resource grows with their count shows.
        "resources": ("start to exit of a project of scene resources of about 1 KB each, without a display (anchor: "
                      "the same player with a tenth of the resources)", 12.0, [
            ("5000 over 500", "ms", lambda: bench.resources(5000), lambda: bench.resources(500)),
            ("50000 over 5000", "ms", lambda: bench.resources(50000), lambda: bench.resources(5000)),
        ]),
        "call": ("Lua->native call through the glue, Root.SystemInfo.ScaleDpi in a local (anchor: lua5.3 math.abs)",
                 1.3, [("call", "ns", lambda: bench.lua_case("call"), math_abs)]),
        "getter": ("property getter v.X on a Root.Vector2 (anchor: lua5.3, a C module's userdata __index that checks "
                   "the metatable and pushes a float field)", 0.9, [
            ("getter", "ns", lambda: bench.lua_case("getter"), lambda: bench.checked_getter())]),
        "record": ("record getter t.Interval on a Root.Timer, its kept value handed out (anchor: lua5.3, a C module's "
                   "__index that checks the object's metatable, its liveness and the key, and pushes the value kept "
                   "for the key)", 1.0, [
            ("record getter", "ns", lambda: bench.lua_case("record"), lambda: bench.checked_record())]),
        "while": ("a while loop of one line a construct, run as a project script that can pause anywhere (anchor: "
                  "lua5.3, the same text)", 1.2, [
            ("pass", "ns", lambda: bench.lua_case("while", WHILE_PASSES),
             lambda: lua_loop("", "local n = 0\nwhile n < {N} do\nn = n + 1\nend", WHILE_PASSES))]),
        "for": ("a numeric for loop over a body of several lines, run as a project script (anchor: lua5.3, the same "
                "text)", 1.1, [
            ("pass", "ns", lambda: bench.lua_case("for", WHILE_PASSES),
             lambda: lua_loop("", "local s, t = 0, 0\nfor i = 1, {N} do\n  s = s + i\n  t = t + 1\nend",
                              WHILE_PASSES))]),
        "rawget": ("rawget, next and pairs on a script's table that has a metatable, in the player's state (anchor: "
                   "lua5.3, the same loop)", 1.1, [
            (name, "ns", (lambda name=name: bench.lua_case(name)),
             (lambda name=name, setup=setup, body=body: lua_loop(setup, body, PASSES)))
            for name, setup, body in (
                ("rawget", "local t = setmetatable({ x = 1 }, {})", "for i = 1, {N} do local v = rawget(t, 'x') end"),
                ("next", "local t = setmetatable({ x = 1 }, {})", "for i = 1, {N} do local k, v = next(t) end"),
                ("pairs", "local t = setmetatable({ x = 1, y = 2 }, {})",
                 "for i = 1, {N} do for k, v in pairs(t) do end end"))]),
        "coroutine": ("a coroutine.wrap pipeline of 1,000,000 items, one resume and one yield an item, run as a "
                      "project script (anchor: lua5.3, the same text)", 1.1, [
            # Through qen itself: the bench tool's own link leaves Lua's interpreter wherever the code before it ends.
            ("item", "ns", lambda: handlers.Handlers(bench).coroutine_player(WHILE_PASSES),
             lambda: lua_loop("", handlers.COROUTINE_PIPELINE, WHILE_PASSES))]),
        "pcall": ("pcall(error, 'no') in a loop, run as a project script (anchor: lua5.3, the same text)", 1.5, [
            ("pass", "ns", lambda: bench.lua_case("pcall", WHILE_PASSES),
             lambda: lua_loop("", "local failed = 0\nfor i = 1, {N} do\n  if not pcall(error, 'no') then failed = "
                              "failed + 1 end\nend", WHILE_PASSES))]),
        "xml": ("XML write/read, one object with two 100k-element number arrays (anchor: Python xml.etree)", 3.0, [
            ("write+read", "s", lambda: bench.xml_player(), lambda: bench.xml_python())]),
        "zlib": ("zlib deflate/inflate, 50 MB (anchor: Python zlib)", None, [
            ("deflate+inflate", "s", lambda: bench.zlib_player(), lambda: bench.zlib_python())]),
        # Shown, not judged: what reading models in the reader's own program costs beside reading them in process.
        "model": ("model read from a memory file and its answer read back, 20 reads: Assimp in the model reader's "
                  "program, kept between reads, as the player reads (anchor: the same read linked into the process)",
                  None, [
                      ("OBJ 105 KB", "ms", lambda: bench.model_read("OBJ/spider.obj", "child"),
                       lambda: bench.model_read("OBJ/spider.obj", "process")),
                      ("X 697 KB, skinned", "ms", lambda: bench.model_read("X/BCN_Epileptic.X", "child"),
                       lambda: bench.model_read("X/BCN_Epileptic.X", "process"), None),
                      ("first read, OBJ 105 KB (a new reader)", "ms",
                       lambda: bench.model_read("OBJ/spider.obj", "child", 1),
                       lambda: bench.model_read("OBJ/spider.obj", "process", 1), None),
                  ]),
        # No goal here: the record getter's is the record row's, against a checked C module doing the same work. The
        # scalar getter is shown beside it, and below them the least any read through "__index" costs, a handler that
        # does nothing, and a pass that reads six members of one object. Each is timed in turns with the plain call
        # in one process, which is its anchor.
        "glue": ("generated glue beside a plain Lua C function call in the player's state", None, [
            ("plain C function", "ns", lambda: bench.lua_case("plain"), None),
            ("scalar getter", "ns", bench.pair_side("scalar,plain", 0), bench.pair_side("scalar,plain", 1), None),
            ("borrowed record getter", "ns", bench.pair_side("record,plain", 0), bench.pair_side("record,plain", 1),
             None),
            ("__index doing nothing", "ns", bench.pair_side("bare,plain", 0), bench.pair_side("bare,plain", 1),
             None),
            ("six getters, one object", "ns", bench.pair_side("several,plain", 0),
             bench.pair_side("several,plain", 1), None),
        ]),
        "method": ("method call t:Reset() on a Root.Timer (anchor: the same call on a C module's object in the same "
                   "Lua state, whose __index refuses a value without the module's object and whose function checks "
                   "its first argument)", 0.9, [
            ("method call", "ns", bench.pair_side("method,checked", 0), bench.pair_side("method,checked", 1))]),
        "sprites": ("sprites at 60 fps, 32x32 disc at seeded places on 800x600 (scripts/bench-sprites; anchor: LOVE "
                    "love.graphics.draw; limit: one batched upload a frame drawn in flushed runs, in C)", 1.25, []),
        "rpc": ("RPC round trip, a network function with an integer argument and its reply, between two qen on "
                "loopback (anchor: a raw TCP ping-pong of the bytes the call sent, between two processes)", 1.5, [
            ("round trip", "ms", lambda: bench.rpc_player(), lambda: bench.rpc_anchor())]),
        "idle": ("a headless server holding %d idle loopback TCP clients, its processor share over %.0f s of wall "
                 "time (anchor: the same server holding none)" % (idle_links.LINKS, idle_links.HOLD_SECONDS), 2.0, [
                     ("share", "%", lambda: idle_links.server_share(bench.build, bench.work, idle_links.LINKS)[0],
                      lambda: idle_links.server_share(bench.build, bench.work, 0)[0])]),
        "waiting": ("a frame with %d runs waiting in Root.Delay, processor time, the median of %d frames without the "
                    "pacing sleep (anchor: the same frame with no run waiting)" % (WAITING_RUNS, WAIT_FRAMES), 1.1, [
            ("frame", "ms", lambda: bench.waiting(WAITING_RUNS), lambda: bench.waiting(0))]),
        "everyframe": ("%d runs each going on every frame (a stored timer's handler: while true do "
                       "Root.Delay(Root.Time(0)) n = n + 1 end), processor time of a resume: the median frame with them "
                       "less the one without, over their count, both without the pacing sleep (anchor: LOVE resuming "
                       "as many coroutines of the body with coroutine.yield in love.update, without its idle sleep, "
                       "shown; judged beside lua5.3's own resume and yield of the same coroutines)"
                       % EVERY_FRAME_RUNS, 2.0, [
            ("resume", "ns", lambda: bench.every_frame_player(), love(lambda: bench.every_frame_love()), None),
            ("resume, beside lua5.3", "ns", None, lambda: every_frame_lua())]),
        "children": ("20,000 _Add_Children on one API node, the nodes made beforehand (anchor: 20,000 _Add_Nodes on "
                     "one script node in the same player)", 2.0, [
            ("20000 adds", "ms", lambda: bench.children("api-children", "Root.APINode()", "_Add_Children"),
             lambda: bench.children("script-nodes", "Root.ScriptNode()", "_Add_Nodes"))]),
        "named": ("%d named objects with a Ticked handler each, processor time of a scene tick run by hand (anchor: "
                  "the same scene with the objects unnamed, in the same player)" % NAMED_OBJECTS, 1.2, [
            ("tick", "ms", lambda: bench.named(True), lambda: bench.named(False))]),
        "frame": ("frame time, clear and present, 800x600 under Xvfb, both without their idle sleep (player: "
                  "DisableSleep; anchor: LOVE, the same frame)", 0.9, [
            ("empty frame", "ms", lambda: bench.games.frame_player(0), love(lambda: bench.games.frame_love(0))),
            ("500 sprites", "ms", lambda: bench.games.frame_player(500), love(lambda: bench.games.frame_love(500)),
             None),
            ("500 holograms", "ms", lambda: bench.games.frame_holograms(500),
             love(lambda: bench.games.frame_love(500)), None),
        ]),
        "firstframe": ("start to window, GL context and first frame, then quit (anchor: LOVE quitting in its first "
                       "love.draw, its window borderless)", (0.8, 0.9), [
            ("time", "ms", lambda: bench.games.first_frame_player(), love(lambda: bench.games.first_frame_love())),
        ]),
        "box2d": ("Box2D step of falling 20-unit boxes at 8/8 iterations, processor time per 1/60 s step (anchor: a "
                  "bare Box2D 2.4 driver on the same scene at 8/8; LOVE's world:update at its 8/3 beside it)", 1.02, [
            ("500 boxes+2000 boxes", "ms", lambda: bench.games.box2d_player(), lambda: bench.games.box2d_bare()),
            # The player's figures of the measure above beside LOVE's at its own iterations: shown, not judged.
            ("500 boxes, LOVE 8/3+2000 boxes, LOVE 8/3", "ms", None, love(lambda: bench.games.box2d_love()), None),
        ]),
        "listbox": listbox.row(bench),
        **user_games.rows(bench),
    }


ALL_ROWS = ("sprites,frame,firstframe,box2d,rpc,startup,resources,call,method,getter,record,while,for,rawget,coroutine,"
            "pcall,xml,zlib,model,glue,children,named,waiting,everyframe,idle,listbox,swarm,swarmmemory,still,platform,"
            "shower,labels," + handlers.ROWS)

# Rows whose figure is a median of frame times: their runs are summed up by the median, every other row does a fixed
# piece of work, which noise only ever slows, so its runs are summed up by the fastest.
MEDIAN_ROWS = ("frame", "swarm", "swarmmemory", "still", "platform", "shower", "labels")
# Load averages above this mean the other programs on the machine take cores from the measured ones.
BUSY_LOAD = 2.0
# A row's fastest run counts as settled once another run of the same side comes within this share of it.
SETTLED = 0.03
# A row whose pair takes less than this many seconds may take three times as many pairs to settle.
QUICK_PAIR = 2.0



def kind_of(name):
    return "median" if name in MEDIAN_ROWS else "minimum"


def summary(values, kind):
    """The figures of a side's runs summed up by the row's kind, one per figure. Runs that bring the times of their
    steps (games.StepFigures: the same steps in every run) are summed up finer, by each step's fastest time among all
    the runs, per step."""
    if kind == "minimum" and all(hasattr(value, "steps") for value in values):
        return tuple(sum(min(value.steps[i][k] for value in values) for k in range(len(values[0].steps[i])))
                     / len(values[0].steps[i]) for i in range(len(values[0])))
    columns = [[value[i] for value in values] for i in range(len(values[0]))]
    return tuple(min(column) if kind == "minimum" else statistics.median(column) for column in columns)


def spread(values, kind):
    """How far a side's runs lie from their summary, per figure, as a share of it: the range over the summary."""
    columns = [[value[i] for value in values] for i in range(len(values[0]))]
    centre = summary(values, kind)
    return tuple((max(column) - min(column)) / centre[i] if centre[i] else 0.0 for i, column in enumerate(columns))


def settled(values):
    """Whether the fastest run of a side is matched by a second one within SETTLED, for every figure."""
    if len(values) < 2:
        return False
    for i in range(len(values[0])):
        best = sorted(value[i] for value in values)[:2]
        if best[0] > 0 and best[1] > best[0] * (1 + SETTLED):
            return False
    return True


def pair_ratios(players, anchors):
    """The player over the anchor of each run, per figure."""
    return [tuple(p / a if a else float("inf") for p, a in zip(player, anchor))
            for player, anchor in zip(players, anchors)]


def row_ratios(players, anchors, kind, same_process=False):
    """The player over the anchor per figure: for fixed work the fastest over the fastest, for frame medians the
    median of the ratios of the pairs measured one right after the other. Fixed work whose runs take both sides from
    one process is summed up by the ratio of the run whose anchor was fastest: its two sides met the fastest speed
    the machine gave, while the fastest of each side may come from runs that met different speeds."""
    if kind == "minimum" and same_process:
        ratios = pair_ratios(players, anchors)
        return tuple(ratios[min(range(len(anchors)), key=lambda run: anchors[run][i])][i]
                     for i in range(len(anchors[0])))
    if kind == "minimum":
        return tuple(p / a if a else float("inf") for p, a in zip(summary(players, kind), summary(anchors, kind)))
    pairs = list(zip(players, anchors))
    return tuple(statistics.median(p[i] / a[i] if a[i] else float("inf") for p, a in pairs)
                 for i in range(len(pairs[0][0])))


def ratio_spread(players, anchors, ratios):
    """How far the runs' ratios lie apart, per figure, as a share of the row's ratio."""
    runs = pair_ratios(players, anchors)
    return tuple((max(run[i] for run in runs) - min(run[i] for run in runs)) / ratio if ratio else 0.0
                 for i, ratio in enumerate(ratios))


def figures(value):
    return value if isinstance(value, tuple) else (value,)


def measure_row(name, measures, pairs, most, quick=QUICK_PAIR):
    """Runs a row's measures as interleaved pairs, the player and its anchor one right after the other in an order that
    turns each pair (A B, then B A), so that what the first of two programs meets (a processor waking from idle, a
    cold file cache, a neighbour's burst) falls on each side as often. A row of fixed work takes more pairs, up to
    most (three times as many when a pair takes under quick seconds), until each side's fastest run is matched by a
    second one. Returns {measure: {"player": [...], "anchor": [...]}} with each value a tuple of figures."""
    samples = {measure: {"player": [], "anchor": []} for measure, *_ in measures}
    first = measures[0][0]
    count = 0
    started = time.monotonic()
    while True:
        for measure, _, player, anchor, *_ in measures:
            entry = samples[measure]
            anchor_first = count % 2 == 1 and callable(anchor)
            if anchor_first:
                entry["anchor"].append(figures(anchor()))
            # A measure without a player of its own shows the row's first player figure again.
            entry["player"].append(figures(player()) if player else samples[first]["player"][-1])
            if callable(anchor) and not anchor_first:
                entry["anchor"].append(figures(anchor()))
        count += 1
        if count == 1 and time.monotonic() - started < quick:
            most *= 3
        if count < pairs:
            continue
        if count >= most or kind_of(name) != "minimum":
            return samples
        sides = [entry[side] for entry in samples.values() for side in ("player", "anchor") if entry[side]]
        if all(settled(values) for values in sides):
            return samples


def load_note(load):
    return "  WARNING: load above %.0f, the figures are noisy" % BUSY_LOAD if load > BUSY_LOAD else ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5,
                        help="interleaved player/anchor pairs per row (at least 3; rows of fixed work take up to "
                             "twice as many, or six, until their fastest runs are matched, three times that when a "
                             "pair takes under two seconds)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--rows", default=ALL_ROWS)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    wanted = options.rows.split(",")
    pairs = max(options.runs, 3)
    most = max(2 * options.runs, 6)
    load_before = os.getloadavg()
    started = time.monotonic()
    print("load average %.2f before the bench%s" % (load_before[0], load_note(load_before[0])), flush=True)
    with tempfile.TemporaryDirectory(prefix="qen-bench-") as work:
        bench = Bench(build, work)
        table = rows(bench)
        unknown = [name for name in wanted if name not in table]
        if unknown:
            sys.exit("bench: unknown rows: " + ", ".join(unknown))
        # samples[row] = {measure: {"player": [values], "anchor": [values]}}, each value a tuple of figures.
        samples = {}
        # The one-minute load average as each row starts and ends, and the seconds each row took.
        loads = {}
        seconds = {}
        sprites = None
        try:
            for name in wanted:
                loads[name] = [os.getloadavg()[0]]
                row_start = time.monotonic()
                if name == "sprites":
                    # A search, not a figure to repeat: its four programs take their steps in turns.
                    sprites = bench.games.sprites(options.jobs)
                elif table[name][2]:
                    samples[name] = measure_row(name, table[name][2], pairs, most)
                loads[name].append(os.getloadavg()[0])
                seconds[name] = time.monotonic() - row_start
        finally:
            bench.games.close()
        load_after = os.getloadavg()
        print("QEN Player benchmarks: %d to %d interleaved pairs a row, fixed work by its fastest run, frames by "
              "their median; load average %.2f before, %.2f after (%d CPUs), %.0f s"
              % (pairs, most, load_before[0], load_after[0], os.cpu_count(), time.monotonic() - started))
        if max(load_before[0], load_after[0]) > BUSY_LOAD:
            print("WARNING: the load average was above %.0f: other programs took cores from the measured ones, and "
                  "the ratios may be off by more than their spreads" % BUSY_LOAD)
        for name in wanted:
            title, goal, measures = table[name]
            load = "%.1f-%.1f, %.0f s" % (min(loads[name]), max(loads[name]), seconds[name])
            note = load_note(max(loads[name]))
            if name == "sprites":
                print("\n[sprites] %s; goal >= %.2fx; load %s%s" % (title, goal, load, note))
                print_sprites(sprites, goal)
                continue
            kind = kind_of(name)
            print("\n[%s] %s%s; load %s; %s of %d pairs%s"
                  % (name, title, "" if goal is None else "; goal <= %s" % goal_text(goal), load,
                     "fastest" if kind == "minimum" else "median",
                     len(samples[name][measures[0][0]]["player"]) if measures else 0, note))
            if not measures:
                print("  not measured yet")
                continue
            for measure, unit, player, anchor, *own in measures:
                measure_goal = own[0] if own else goal
                entry = samples[name][measure]
                if anchor == "missing" or anchor is None:
                    anchors = None
                elif isinstance(anchor, str):
                    anchors = samples[name][measures[0][0]]["player"]
                else:
                    anchors = entry["anchor"]
                print_row(name, measure, unit, entry["player"], anchors, kind, measure_goal, anchor == "missing",
                          one_process(player, anchor))


def goal_text(goal):
    """A row's goal, one figure or one per figure (time and memory)."""
    goals = goal if isinstance(goal, tuple) else (goal,)
    return " / ".join("%.1fx" % value for value in goals)


# The shares of the batched limit the two sprite rows are to reach.
SPRITE_SHARES = (0.95, 0.90)


def print_sprites(counts, goal):
    """Sprites drawn at 60 fps: more is better, so the ratio is the player's count over LOVE's; beside it the player's
    share of the limit, the count one batched draw a frame reaches."""
    images, holograms, theirs, limit = counts
    for label, ours, share in (("one image draw each", images, SPRITE_SHARES[0]),
                               ("one hologram each", holograms, SPRITE_SHARES[1])):
        line = "  %-28s player %10s" % (label, "failed" if ours is None else "%d" % ours)
        if theirs:
            ratio = ours / theirs if ours else 0.0
            line += "   anchor %10d   ratio %6.2fx%s" % (theirs, ratio,
                                                        "  meets goal" if ratio >= goal else "  BELOW GOAL")
        else:
            line += "   anchor missing (love could not be installed)"
        if limit:
            part = (ours or 0) / limit
            line += "   limit %d, share %3.0f%% (goal >= %.0f%%%s)" % (
                limit, 100.0 * part, 100.0 * share, ", meets goal" if part >= share else ", BELOW GOAL")
        else:
            line += "   limit failed"
        print(line)


def print_row(name, measure, unit, players, anchors, kind, goal, missing, same_process=False):
    """One line per figure: the player's and the anchor's summaries, their ratio with its verdict, then each side's
    spread (the range of its runs over its summary). A measure whose runs take both sides from one process shows the
    two sides of the run its ratio comes from, and the spread of the runs' ratios after the sides' spreads, which
    then tell how far the machine's speed swung."""
    scale = 1000.0 if unit == "ms" else 1.0
    player = summary(players, kind)
    anchor = None if anchors is None else summary(anchors, kind)
    ratios = None if anchors is None else row_ratios(players, anchors, kind, same_process)
    if same_process and kind == "minimum":
        runs = [min(range(len(anchors)), key=lambda run: anchors[run][i]) for i in range(len(anchors[0]))]
        player = tuple(players[run][i] for i, run in enumerate(runs))
        anchor = tuple(anchors[run][i] for i, run in enumerate(runs))
    spreads = (spread(players, kind), None if anchors is None else spread(anchors, kind))
    if name in ("startup", "firstframe"):
        labels = ["time (ms)", "peak RSS (MiB)"]
        scales = [scale, 1.0]
    else:
        # Measures in milliseconds come back in seconds.
        labels = ["%s (%s)" % (part, unit) for part in measure.split("+")]
        scales = [scale] * len(labels)
    for i, label in enumerate(labels):
        line = "  %-28s player %10.3f" % (label, player[i] * scales[i])
        if anchor is None:
            line += "   anchor missing (love could not be installed)" if missing else ""
            line += "   spread %3.0f%%" % (100 * spreads[0][i])
        else:
            figure_goal = goal[i] if isinstance(goal, tuple) else goal
            verdict = "" if figure_goal is None else ("  meets goal" if ratios[i] <= figure_goal else "  ABOVE GOAL")
            line += "   anchor %10.3f   ratio %6.2fx%s   spread %.0f%%/%.0f%%" % (
                anchor[i] * scales[i], ratios[i], verdict, 100 * spreads[0][i], 100 * spreads[1][i])
            if same_process:
                line += ", of the ratio %.0f%%" % (100 * ratio_spread(players, anchors, ratios)[i])
        print(line)
    print_game_checks(players, anchors)


def print_game_checks(players, anchors):
    """Below a game row's figures: the frames a second of each side (the medians of their runs) and their ratio, and
    the checks each side's game made of itself in its runs (each check's range over the runs)."""
    sides = [("player", players)] + ([("anchor", anchors)] if anchors else [])
    if not any(hasattr(value, "checks") for _, values in sides for value in values):
        return
    fps = [[value.fps for value in values if getattr(value, "fps", None)] for _, values in sides]
    if all(fps):
        medians = [statistics.median(column) for column in fps]
        line = "    frames a second: player %.1f" % medians[0]
        if len(medians) > 1:
            line += ", anchor %.1f, %.2fx" % (medians[1], medians[0] / medians[1])
        print(line)
    for label, values in sides:
        checks = {}
        for value in values:
            for name, figure in getattr(value, "checks", {}).items():
                checks.setdefault(name, []).append(figure)
        if checks:
            print("    %s checks: %s" % (label, ", ".join(
                "%s %s" % (name, ("%g" % min(v)) if min(v) == max(v) else "%g-%g" % (min(v), max(v)))
                for name, v in checks.items())))


if __name__ == "__main__":
    main()
