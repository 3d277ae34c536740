"""The game rows of tests/bench/bench.py: small projects packed here for the player and the same programs for LOVE
11.4, each run to its end under one virtual display with Mesa's software renderer. Each run returns figures the
program measured itself (frame and step times) or that the bench measured around it (start to exit, peak RSS)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
DISC = os.path.join(SOURCE, "examples", "bench-sprites", "disc.png")
SAY = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, %s))"


def attribute(text):
    return (text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("\n", "&#10;"))


def canvas_project(draw):
    """An 800 by 600 window filled by an OpenGL canvas without a frame cap, drawing with the given script."""
    return """<?xml version="1.0" encoding="UTF-8"?>
<Root Name="BenchFrame">
    <Resources>
        <Root.Image Name="Disc"><Formats><Root.RFPackageEntry/></Formats></Root.Image>
        <GUI.WindowResource Name="Main" Type="GUI.Window">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <GUI.Window Name="Main" Caption="Frame">
                    <Size X="800" Y="600"/>
                    <Children>
                        <GUI.Canvas Name="Frame" Renderer="OpenGL" FramerateMaximum="100000" FramerateMaximumInactive="100000">
                            <Position X="0" Y="0"/>
                            <Size X="800" Y="600"/>
                            <Event_Draw Code="%s"/>
                        </GUI.Canvas>
                    </Children>
                </GUI.Window>
            </Object>
        </GUI.WindowResource>
    </Resources>
    <Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>
    <Plugins Plugin="GUI"><Config><GUI.Config StartingWindow="Main"/></Config></Plugins>
    <Plugins Plugin="OpenGL"/>
</Root>
""" % attribute(draw)


# A fixed number of sprites (QEN_BENCH_COUNT, none by default: the empty frame); the median of QEN_BENCH_FRAMES frames
# (120 by default) after 10.
FRAME_DRAW = """local B = rawget(_G, "FrameBench")
if not B then
  B = { n = tonumber(os.getenv("QEN_BENCH_COUNT") or "0"), frame = 0, times = {}, rects = {}, seed = 12345,
        samples = tonumber(os.getenv("QEN_BENCH_FRAMES") or "120") }
  while #B.rects < B.n do
    B.seed = (B.seed * 16807) % 2147483647
    local x = B.seed % 768
    B.seed = (B.seed * 16807) % 2147483647
    B.rects[#B.rects + 1] = Root.Rect(x, B.seed % 568, 32, 32)
  end
  rawset(_G, "FrameBench", B)
end
if GUI.ActiveRenderer.CurrentPhase == 0 and not B.finished then
  local now = Root.Time.Now().TotalMilliseconds
  if B.last then
    B.frame = B.frame + 1
    if B.frame > 10 then
      B.times[#B.times + 1] = now - B.last
    end
  end
  B.last = now
  if #B.times >= B.samples then
    table.sort(B.times)
    local half = B.samples // 2
    """ + SAY % 'string.format("Frame %d median %.4f ms", B.n, (B.times[half] + B.times[half + 1]) / 2)' + """
    B.finished = true
    GUI.Windows[1]:Hide()
    return
  end
  local image, rects = Disc, B.rects
  for i = 1, B.n do RenderContext:DrawImage(image, rects[i]) end
end
"""

FIRST_DRAW = """if GUI.ActiveRenderer.CurrentPhase == 0 and not rawget(_G, "Drawn") then
  rawset(_G, "Drawn", true)
  GUI.Windows[1]:Hide()
end
"""

LOVE_WINDOW_CONF = """function love.conf(t)
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
  t.window.title = "Frame"
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
end
"""

# The first frame's LOVE: a window and graphics, every module the player's package has no counterpart for off. Its
# window is borderless: for a framed window LOVE's window system layer waits about a tenth of a second for the window
# manager to confirm the frame's place and size, which the player never waits for; without a frame it does not wait,
# and starts as fast as on a display without a window manager.
LOVE_FIRST_CONF = """function love.conf(t)
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
  t.window.borderless = true
  t.window.title = "Frame"
  for _, name in ipairs({ "audio", "sound", "joystick", "physics", "video", "touch", "thread" }) do
    t.modules[name] = false
  end
end
"""

LOVE_HEADLESS_CONF = """function love.conf(t)
  t.window = false
  t.modules.window = false
  t.modules.graphics = false
  t.modules.audio = false
  t.modules.sound = false
end
"""

# LOVE's loop without its idle sleep, clearing to white and presenting each frame. It clears the colour alone: the
# player's canvas clears its depth buffer only when something may have written it since, which nothing does here, and
# LOVE's own clear of its stencil and depth buffers costs its frame about a sixth more. The player's empty frame also
# leaves out its colour clear while its buffer still holds only the background (a present that keeps the buffer), so
# it presents without giving the driver work; LOVE clears every frame, which is its own loop's way.
LOVE_FRAME_MAIN = """local image, B
function love.load()
  image = love.graphics.newImage("disc.png")
  B = { n = tonumber(os.getenv("QEN_BENCH_COUNT") or "0"), frame = 0, times = {}, xs = {}, ys = {}, seed = 12345,
        samples = tonumber(os.getenv("QEN_BENCH_FRAMES") or "120") }
  while #B.xs < B.n do
    B.seed = (B.seed * 16807) % 2147483647
    B.xs[#B.xs + 1] = B.seed % 768
    B.seed = (B.seed * 16807) % 2147483647
    B.ys[#B.ys + 1] = B.seed % 568
  end
end
function love.draw()
  local now = love.timer.getTime() * 1000
  if B.last then
    B.frame = B.frame + 1
    if B.frame > 10 then
      B.times[#B.times + 1] = now - B.last
    end
  end
  B.last = now
  if #B.times >= B.samples then
    table.sort(B.times)
    local half = math.floor(B.samples / 2)
    io.write(string.format("Frame %d median %.4f ms\\n", B.n, (B.times[half] + B.times[half + 1]) / 2))
    io.flush()
    love.event.quit()
    return
  end
  for i = 1, B.n do
    love.graphics.draw(image, B.xs[i], B.ys[i])
  end
end
function love.run()
  love.load()
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then
        return 0
      end
    end
    love.graphics.origin()
    love.graphics.clear(1, 1, 1, 1, false, false)
    love.draw()
    love.graphics.present()
  end
end
"""

LOVE_FIRST_MAIN = "function love.draw() love.event.quit() end\n"

# Boxes of 20 units in columns of 50 above a static ground, falling under gravity 980. Each program builds the scene
# REPEATS times, a fresh world each time, and steps it once after the bodies are made, then STEPS times of 1/60 s,
# timing each step in processor time; the figure is the sum over the steps of each step's fastest time among the
# repeats, per step. The scene falls the same way every time, so a step's fastest time is its work with the least
# disturbance from the rest of the machine: a 2000-box world outgrows a core's own cache, and neighbours in the
# shared cache swing its steps by half. LOVE's fixtures get the player's default density and friction (1), and
# LOVE's meter is the player's 100 units, so that both Box2D worlds hold the same scene in metres (at 1 unit a metre
# LOVE's boxes were 20 m wide, a hundred times the player's, and Box2D's fixed margins and tolerances made that a much
# cheaper world to step).
# A program's worlds share its process's placement (its processor and the physical pages under its heap), which
# swings a run's steps here by a third and more from one process to the next while its own worlds agree within a few
# per cent, so each measure of a side takes PROCESSES runs of its program and each step's fastest among them.
BOX_COUNTS = (500, 2000)
STEPS = 120
REPEATS = 3
PROCESSES = 2


def box2d_start():
    # One statement per line: the project runner resumes scripts line by line.
    lines = [
        "local function world(count) local scene = Game.Scene() scene.Frozen = false "
        "scene.Gravity = Root.Vector3(0, -980, 0) local physics = PhysicsBox2D.Physics() scene.Physics = physics "
        "physics.Scene = scene physics:RegisterObject(scene) local ground = Game.Object() "
        "ground.PhysicsType = Game.PhysicsType.Static ground.BoundingBox = Root.Box(-1000, -50, -50, 2000, 100, 100) "
        "scene:_Add_Children(ground) for i = 0, count - 1 do local box = Game.Object() "
        "box.BoundingBox = Root.Box(-10, -10, -10, 20, 20, 20) "
        "box.Position = Root.Vector3((i % 50) * 24 - 600, 100 + (i // 50) * 24, 0) scene:_Add_Children(box) end "
        "return scene, physics end",
        # Each Step runs exactly one fixed step, whatever the tick interval is. The time is set before the clock
        # starts: it is the row's way of asking for one step, which the bare driver does not pay for either.
        "local function due(physics) physics.Time = (1 / 60) * 1.0001 - Root.SystemInfo.TickInterval end",
        "local function timed(count, best) local scene, physics = world(count) due(physics) physics:Step() "
        "for k = 1, %d do due(physics) local t0 = os.clock() physics:Step() local t = os.clock() - t0 "
        "if not best[k] or t < best[k] then best[k] = t end end end" % STEPS,
    ]
    for count in BOX_COUNTS:
        lines += [
            "local best%d = {}" % count,
            "for r = 1, %d do timed(%d, best%d) collectgarbage() end" % (REPEATS, count, count),
            "local sum%d = 0" % count,
            "for k = 1, %d do sum%d = sum%d + best%d[k] end" % (STEPS, count, count, count),
            SAY % ('string.format("Box2D %d %%.4f ms", sum%d * 1000 / %d)' % (count, count, STEPS)),
            "local line%d = {}" % count,
            "for k = 1, %d do line%d[k] = string.format('%%.4f', best%d[k] * 1000) end" % (STEPS, count, count),
            SAY % ('"Box2D %d steps " .. table.concat(line%d, " ")' % (count, count)),
        ]
    lines.append("Root.Quit()")
    return "\n".join(lines) + "\n"


def box2d_project():
    window = ('<GUI.WindowResource Name="Main" Type="GUI.Window"><Formats><Root.RFInternal/></Formats><Object>'
              '<GUI.Window Name="Main" Caption="Physics"><Size X="200" Y="100"/></GUI.Window></Object>'
              '</GUI.WindowResource>')
    return ('<Root Name="BenchBox2D"><Resources>' + window + '</Resources>'
            '<Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>'
            '<Plugins Plugin="GUI"><Config><GUI.Config StartingWindow="Main"/></Config></Plugins>'
            '<Plugins Plugin="Game"/><Plugins Plugin="PhysicsBox2D"/><API NodeType="namespace">'
            '<Children NodeType="function" Name="Start"><Script Code="' + attribute(box2d_start())
            + '"/></Children></API></Root>\n')


def love_box2d_main():
    return """function love.load()
  love.physics.setMeter(100)
  for _, count in ipairs({ %s }) do
    local best = {}
    for r = 1, %d do
      local world = love.physics.newWorld(0, -980, true)
      local ground = love.physics.newBody(world, 0, 0, "static")
      love.physics.newFixture(ground, love.physics.newRectangleShape(2000, 100), 1):setFriction(1)
      for i = 0, count - 1 do
        local body = love.physics.newBody(world, (i %% 50) * 24 - 600, 100 + math.floor(i / 50) * 24, "dynamic")
        love.physics.newFixture(body, love.physics.newRectangleShape(20, 20), 1):setFriction(1)
      end
      world:update(1 / 60)
      for k = 1, %d do
        local t0 = os.clock()
        world:update(1 / 60)
        local t = os.clock() - t0
        if not best[k] or t < best[k] then best[k] = t end
      end
      world:destroy()
      collectgarbage()
    end
    local sum, line = 0, {}
    for k = 1, %d do
      sum = sum + best[k]
      line[k] = string.format("%%.4f", best[k] * 1000)
    end
    io.write(string.format("Box2D %%d %%.4f ms\\n", count, sum * 1000 / %d))
    io.write("Box2D " .. count .. " steps " .. table.concat(line, " ") .. "\\n")
  end
  io.flush()
  love.event.quit()
end
""" % (", ".join(str(c) for c in BOX_COUNTS), REPEATS, STEPS, STEPS, STEPS)


def start_display():
    """One X server for every game row, with a window manager; its number comes back through -displayfd. Without a
    window manager no window ever has the input focus, and the player paces a window-less (background) application's
    ticks with a sleep each, which a game on a desktop never sees."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    display = ":" + number.decode().strip()
    manager = start_window_manager(display)
    return Display(server, manager), display


class Display:
    """The X server and its window manager, stopped together."""
    def __init__(self, server, manager):
        self.server = server
        self.manager = manager

    def terminate(self):
        for process in (self.manager, self.server):
            if process and process.poll() is None:
                process.terminate()

    def wait(self):
        for process in (self.manager, self.server):
            if process:
                process.wait()


def start_window_manager(display):
    """openbox on the display, once it has announced itself on the root window (so that it focuses the first
    window); None when it is not installed or does not come up."""
    import time
    if not shutil.which("openbox"):
        print("bench: openbox is not installed; windows get no input focus", file=sys.stderr)
        return None
    environment = dict(os.environ, DISPLAY=display)
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    for _ in range(100):
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=environment,
                               capture_output=True, text=True)
        if "window id" in probe.stdout:
            return manager
        time.sleep(0.05)
    print("bench: openbox did not start; windows get no input focus", file=sys.stderr)
    return manager


class StepFigures(tuple):
    """A run's figures, one per box count, with each count's step times beside them (seconds, steps[i][k]): the
    bench sums up a side's runs by each step's fastest time among all of them (tests/bench/bench.py, summary)."""

    def __new__(cls, figures, steps):
        made = super().__new__(cls, figures)
        made.steps = steps
        return made


def box2d_fastest(runs):
    """The figures of several runs of one program: each step's fastest time among them, and for each box count the
    sum of those per step."""
    steps = [[min(run.steps[i][k] for run in runs) for k in range(len(runs[0].steps[i]))]
             for i in range(len(runs[0].steps))]
    return StepFigures(tuple(sum(times) / len(times) for times in steps), steps)


def box2d_figures(text, what):
    """The per-step figure of each box count and its step times, in seconds, from a Box2D program's output."""
    figures, steps = [], []
    for count in BOX_COUNTS:
        figures.append(Games.figure(text, r"Box2D %d ([\d.]+) ms" % count, what) / 1000)
        found = re.findall(r"Box2D %d steps ([\d. ]+)" % count, text)
        times = [float(t) / 1000 for t in found[-1].split()] if found else []
        if len(times) != STEPS:
            raise RuntimeError(what + " printed %d step times for %d boxes, not %d" % (len(times), count, STEPS))
        steps.append(times)
    return StepFigures(figures, steps)


class Games:
    def __init__(self, build, work, start_to_exit):
        self.build = build
        self.work = work
        self.start_to_exit = start_to_exit
        self.love = shutil.which("love")
        self.server = None
        self.display = None
        self.packages = {}

    def environment(self, **extra):
        """The game rows' environment: the display with its window manager and Mesa's software renderer. The
        process's own environment stays as it was, so that the rows without a window never see the display."""
        if self.server is None:
            self.server, self.display = start_display()
        return dict(os.environ, DISPLAY=self.display, LIBGL_ALWAYS_SOFTWARE="1", vblank_mode="0", **extra)

    def close(self):
        if self.server:
            self.server.terminate()
            self.server.wait()

    def package(self, name, project, disc=False):
        if name not in self.packages:
            folder = os.path.join(self.work, "src-" + name)
            os.makedirs(folder)
            with open(os.path.join(folder, "project.xml"), "w") as f:
                f.write(project)
            # The package lists the plug-ins its project configures, as a game does (and as LOVE's games leave out
            # the modules they do not use): the player loads no other module.
            os.makedirs(os.path.join(folder, "API"))
            with open(os.path.join(folder, "API", "plugins.xml"), "w") as f:
                f.write("<Root>%s</Root>\n" % "".join('<Plugin Name="%s"/>' % name
                                                     for name in re.findall(r'<Plugins Plugin="(\w+)"', project)))
            command = [sys.executable, os.path.join(SOURCE, "tools", "qenpack.py"), folder, "-o",
                       os.path.join(folder, "app.qen"), "--api", os.path.join(SOURCE, "API")]
            if disc:
                shutil.copy(DISC, os.path.join(folder, "disc.png"))
                command += ["--split", "Disc=disc.png"]
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            self.packages[name] = os.path.join(folder, "app.qen")
        return self.packages[name]

    def love_game(self, name, conf, main, disc=False):
        folder = os.path.join(self.work, "love-" + name)
        if not os.path.isdir(folder):
            os.makedirs(folder)
            with open(os.path.join(folder, "conf.lua"), "w") as f:
                f.write(conf)
            with open(os.path.join(folder, "main.lua"), "w") as f:
                f.write(main)
            if disc:
                shutil.copy(DISC, os.path.join(folder, "disc.png"))
        return folder

    def run_player(self, package, env, timeout=600):
        with tempfile.TemporaryDirectory(prefix="qen-game-", dir=self.work) as work:
            shutil.copy(package, os.path.join(work, "app.qen"))
            subprocess.run([os.path.join(self.build, "qen")], cwd=work, env=env, timeout=timeout,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            text = ""
            for root, _, files in os.walk(os.path.join(work, "Logs")):
                for name in sorted(files):
                    text += open(os.path.join(root, name), errors="replace").read()
            return text

    def run_love(self, folder, env):
        done = subprocess.run([self.love, folder], env=env, timeout=600, capture_output=True, text=True)
        return done.stdout

    @staticmethod
    def figure(text, pattern, what):
        found = re.findall(pattern, text)
        if not found:
            raise RuntimeError(what + " printed no figure:\n" + text[-600:])
        return float(found[-1])

    # Median frame time with a fixed number of sprites, in seconds. LOVE's loop below runs without its idle sleep, so
    # the player runs without its pacing sleep too (DisableSleep): the pair compares the frames' own work.
    def frame_player(self, count=0):
        text = self.run_player(self.package("frame", canvas_project(FRAME_DRAW), disc=True),
                               self.environment(QEN_BENCH_COUNT=str(count), QEN_LOG_OPTIONS="DisableSleep"))
        return self.figure(text, r"Frame %d median ([\d.]+) ms" % count, "the player's frame") / 1000

    # The same frame with one hologram per sprite in a scene (examples/bench-holograms at a fixed count): beside
    # the image draws above, it tells the scene draw's cost per sprite from the count search's noise.
    def frame_holograms(self, count=500):
        package = os.path.join(self.build, "examples", "bench-holograms", "app.qen")
        text = self.run_player(package, self.environment(QEN_BENCH_COUNT=str(count), QEN_LOG_OPTIONS="DisableSleep"))
        return self.figure(text, r"Holograms %d median ([\d.]+) ms" % count, "the player's hologram frame") / 1000

    def frame_love(self, count=0):
        folder = self.love_game("frame", LOVE_WINDOW_CONF, LOVE_FRAME_MAIN, disc=True)
        text = self.run_love(folder, self.environment(QEN_BENCH_COUNT=str(count)))
        return self.figure(text, r"Frame %d median ([\d.]+) ms" % count, "LOVE's frame") / 1000

    # Start to window, GL context and first frame, then quit: wall seconds and peak RSS.
    def first_frame_player(self):
        package = self.package("first", canvas_project(FIRST_DRAW), disc=True)
        folder = os.path.dirname(package)
        return self.start_to_exit([os.path.join(self.build, "qen")], folder, self.environment())

    def first_frame_love(self):
        folder = self.love_game("first", LOVE_FIRST_CONF, LOVE_FIRST_MAIN)
        return self.start_to_exit([self.love, folder], self.work, self.environment())

    # Processor time per Box2D step, in seconds, for each box count: each step's fastest of REPEATS worlds.
    # Each is the fastest of PROCESSES runs, step by step.
    def box2d_player(self):
        package = self.package("box2d", box2d_project())
        return box2d_fastest([box2d_figures(self.run_player(package, self.environment(), timeout=180),
                                            "the player's Box2D step") for _ in range(PROCESSES)])

    def box2d_bare(self):
        """The bare Box2D driver on the same scene at the player's 8/8 iterations (tests/bench/Box2DDriver.cpp)."""
        command = [os.path.join(self.build, "tests", "bench", "qen_bench_box2d_driver"), "8", str(REPEATS)]
        return box2d_fastest([box2d_figures(subprocess.run(command, capture_output=True, text=True, timeout=180,
                                                           check=True).stdout, "the bare Box2D driver")
                              for _ in range(PROCESSES)])

    def box2d_love(self):
        folder = self.love_game("box2d", LOVE_HEADLESS_CONF, love_box2d_main())
        return box2d_fastest([box2d_figures(self.run_love(folder, self.environment()), "LOVE's Box2D step")
                              for _ in range(PROCESSES)])

    def sprites(self, jobs):
        """One run of scripts/bench-sprites on the same build: (images, holograms, LOVE, the batched limit) sprite
        counts at 60 fps."""
        done = subprocess.run([os.path.join(SOURCE, "scripts", "bench-sprites"), "-j", str(jobs), self.build],
                              capture_output=True, text=True, timeout=3600)
        line = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else ""
        found = re.search(r"images (\S+) .*holograms (\S+) .*LOVE (\S+) +limit (\S+)", line)
        if not found:
            raise RuntimeError("scripts/bench-sprites printed no result:\n" + done.stderr[-600:])
        return tuple(float(v) if re.fullmatch(r"[\d.]+", v) else None for v in found.groups())


# ---- RPC round trip: the client sends Ping(n) to the host, whose Ping sends Pong(n + 1) back, whose Pong sends the
# next Ping; after warm-up trips the client logs the wall time and the bytes it sent (TCP and UDP) per round trip.
RPC_TRIPS = 400
RPC_WARM = 20


def free_port():
    import socket
    for _ in range(50):
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe, \
                socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as datagram:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
            try:
                datagram.bind(("127.0.0.1", port))
                return port
            except OSError:
                continue
    raise RuntimeError("no free loopback port")


def listening(port):
    wanted = ":%04X " % port
    for line in open("/proc/net/tcp").read().splitlines()[1:]:
        if wanted in line[:24] and " 0A " in line:
            return True
    return False


def rpc_function(name, flags, arguments, code):
    return ('<Children NodeType="function" Name="%s"%s>%s<Script Code="%s"/></Children>'
            % (name, ' NetworkFlags="%s"' % flags if flags else "", arguments, attribute(code)))


def rpc_project(start, done):
    argument = '<Children NodeType="arg" Name="n" Type="int"/>'
    ping = "App._Send_Pong(Networking.ConnectionRPC.ReceivedMessageConnection, n + 1)"
    # On one line: the project runner resumes function scripts line by line.
    pong = ("local R = rawget(_G, 'RpcBench') "
            "if n == %d then R.t0 = Root.Time.Now().TotalMilliseconds R.bytes = R.c.ConnectionTCP.TotalBytesSent + R.c.ConnectionUDP.TotalBytesSent end "
            "if n < %d then App._Send_Ping(R.c, n) else "
            "local spent = Root.Time.Now().TotalMilliseconds - R.t0 "
            "local bytes = R.c.ConnectionTCP.TotalBytesSent + R.c.ConnectionUDP.TotalBytesSent - R.bytes "
            % (RPC_WARM, RPC_WARM + RPC_TRIPS)
            + SAY % ('string.format("RPC %%.4f ms %%d bytes", spent / %d, bytes // %d)' % (RPC_TRIPS, RPC_TRIPS))
            + " R.finished = true end")
    return ('<Root><Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>'
            '<Plugins Plugin="Networking"/><Plugins Plugin="App"/><API NodeType="namespace">'
            + rpc_function("Start", "", "", start) + rpc_function("PluginDone", "", "", done)
            + rpc_function("Pong", "server", argument, pong) + rpc_function("Ping", "client", argument, ping)
            + "</API></Root>\n")


def rpc_host(port):
    start = ("local s = Networking.ConnectionRPC() rawset(_G, 'S', s) s:Host('127.0.0.1', %d)" % port)
    done = ("local s = rawget(_G, 'S') "
            "if rawget(_G, 'Seen') == nil and #s.Clients == 1 then rawset(_G, 'Seen', 1) end "
            "if rawget(_G, 'Seen') == 1 and #s.Clients == 0 then s:Close() return true end "
            "return false")
    return rpc_project(start, done)


def rpc_client(port):
    start = ("local c = Networking.ConnectionRPC() rawset(_G, 'RpcBench', { c = c, frames = 0 }) "
             "c:Connect('127.0.0.1', %d)" % port)
    done = ("local R = rawget(_G, 'RpcBench') R.frames = R.frames + 1 "
            "if R.frames > 400000 then return true end "
            "if not R.sent and R.c.Connected == 1 then R.sent = true App._Send_Ping(R.c, 0) end "
            "if R.finished then R.c:Close() return true end "
            "return false")
    return rpc_project(start, done)


def rpc_package(work, name, project):
    folder = os.path.join(work, "src-rpc-" + name)
    os.makedirs(os.path.join(folder, "API"), exist_ok=True)
    files = {"project.xml": project, "API/App.xml": '<App NodeType="namespace"/>',
             "API/plugins.xml": '<Root><Plugin Name="Root"/><Plugin Name="Networking"/>'
                                '<Plugin Name="App" ProjectName="Rpc%s"/></Root>' % name.capitalize()}
    for path, text in files.items():
        with open(os.path.join(folder, path), "w") as f:
            f.write(text)
    subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "qenpack.py"), folder, "-o",
                    os.path.join(folder, "app.qen")], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, "app.qen")


def logs_of(folder):
    text = ""
    for root, _, files in os.walk(os.path.join(folder, "Logs")):
        for name in sorted(files):
            text += open(os.path.join(root, name), errors="replace").read()
    return text


def rpc_player(build, work):
    """Wall milliseconds per round trip between two qen, and the bytes the client sent per trip."""
    import time
    port = free_port()
    with tempfile.TemporaryDirectory(prefix="qen-rpc-", dir=work) as run:
        folders = {}
        for role, project in (("host", rpc_host(port)), ("client", rpc_client(port))):
            folders[role] = os.path.join(run, role)
            os.makedirs(folders[role])
            shutil.copy(rpc_package(run, role, project), os.path.join(folders[role], "app.qen"))
        qen = os.path.join(build, "qen")
        host = subprocess.Popen([qen], cwd=folders["host"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(600):
                if listening(port):
                    break
                time.sleep(0.05)
            subprocess.run([qen], cwd=folders["client"], timeout=60, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            host.wait(timeout=60)
        finally:
            if host.poll() is None:
                host.kill()
                host.wait()
        text = logs_of(folders["client"])
        found = re.findall(r"RPC ([\d.]+) ms (\d+) bytes", text)
        if not found:
            raise RuntimeError("the RPC client printed no figure:\n" + text[-600:] + logs_of(folders["host"])[-600:])
        return float(found[-1][0]), int(found[-1][1])


def pingpong(work, size):
    program = os.path.join(work, "pingpong")
    if not os.path.exists(program):
        subprocess.run(["cc", "-O2", "-o", program, os.path.join(HERE, "pingpong.c")], check=True)
    done = subprocess.run([program, str(max(size, 1)), str(RPC_TRIPS)], capture_output=True, text=True, timeout=120,
                          check=True)
    return float(done.stdout)
