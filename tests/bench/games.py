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


# A fixed number of sprites (QEN_BENCH_COUNT, none by default: the empty frame); the median of 120 frames after 10.
FRAME_DRAW = """local B = rawget(_G, "FrameBench")
if not B then
  B = { n = tonumber(os.getenv("QEN_BENCH_COUNT") or "0"), frame = 0, times = {}, rects = {}, seed = 12345 }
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
  if #B.times >= 120 then
    table.sort(B.times)
    """ + SAY % 'string.format("Frame %d median %.4f ms", B.n, (B.times[60] + B.times[61]) / 2)' + """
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

LOVE_HEADLESS_CONF = """function love.conf(t)
  t.window = false
  t.modules.window = false
  t.modules.graphics = false
  t.modules.audio = false
  t.modules.sound = false
end
"""

# LOVE's loop without its idle sleep, clearing to white and presenting each frame as the player's canvas does.
LOVE_FRAME_MAIN = """local image, B
function love.load()
  image = love.graphics.newImage("disc.png")
  B = { n = tonumber(os.getenv("QEN_BENCH_COUNT") or "0"), frame = 0, times = {}, xs = {}, ys = {}, seed = 12345 }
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
  if #B.times >= 120 then
    table.sort(B.times)
    io.write(string.format("Frame %d median %.4f ms\\n", B.n, (B.times[60] + B.times[61]) / 2))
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
    love.graphics.clear(1, 1, 1, 1)
    love.draw()
    love.graphics.present()
  end
end
"""

LOVE_FIRST_MAIN = "function love.draw() love.event.quit() end\n"

# Boxes of 20 units in columns of 50 above a static ground, falling under gravity 980; the processor time of 120
# steps of 1/60 s after the step that makes the bodies, per step.
BOX_COUNTS = (500, 2000)
STEPS = 120


def box2d_start():
    lines = []
    for count in BOX_COUNTS:
        lines += [
            "do",
            "local scene = Game.Scene()",
            "scene.Frozen = false",
            "scene.Gravity = Root.Vector3(0, -980, 0)",
            "local physics = PhysicsBox2D.Physics()",
            "scene.Physics = physics",
            "physics.Scene = scene",
            "physics:RegisterObject(scene)",
            "local ground = Game.Object()",
            "ground.PhysicsType = Game.PhysicsType.Static",
            "ground.BoundingBox = Root.Box(-1000, -50, -50, 2000, 100, 100)",
            "scene:_Add_Children(ground)",
            "for i = 0, %d do" % (count - 1),
            "  local box = Game.Object()",
            "  box.BoundingBox = Root.Box(-10, -10, -10, 20, 20, 20)",
            "  box.Position = Root.Vector3((i %% 50) * 24 - 600, 100 + (i // 50) * 24, 0)",
            "  scene:_Add_Children(box)",
            "end",
            # Each Step runs exactly one fixed step, whatever the tick interval is.
            "local function step()",
            "  physics.Time = (1 / 60) * 1.0001 - Root.SystemInfo.TickInterval",
            "  physics:Step()",
            "end",
            "step()",
            "local t0 = os.clock()",
            "for k = 1, %d do step() end" % STEPS,
            SAY % ('string.format("Box2D %d %%.4f ms", (os.clock() - t0) * 1000 / %d)' % (count, STEPS)),
            "end",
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
  love.physics.setMeter(1)
  for _, count in ipairs({ %s }) do
    local world = love.physics.newWorld(0, -980, true)
    local ground = love.physics.newBody(world, 0, 0, "static")
    love.physics.newFixture(ground, love.physics.newRectangleShape(2000, 100), 1)
    for i = 0, count - 1 do
      local body = love.physics.newBody(world, (i %% 50) * 24 - 600, 100 + math.floor(i / 50) * 24, "dynamic")
      love.physics.newFixture(body, love.physics.newRectangleShape(20, 20), 1)
    end
    world:update(1 / 60)
    local t0 = os.clock()
    for k = 1, %d do world:update(1 / 60) end
    io.write(string.format("Box2D %%d %%.4f ms\\n", count, (os.clock() - t0) * 1000 / %d))
    world:destroy()
  end
  io.flush()
  love.event.quit()
end
""" % (", ".join(str(c) for c in BOX_COUNTS), STEPS, STEPS)


def start_display():
    """One X server for every game row; its number comes back through -displayfd."""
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
    return server, ":" + number.decode().strip()


class Games:
    def __init__(self, build, work, start_to_exit):
        self.build = build
        self.work = work
        self.start_to_exit = start_to_exit
        self.love = shutil.which("love")
        self.server = None
        self.packages = {}

    def environment(self, **extra):
        if self.server is None:
            self.server, display = start_display()
            os.environ.update(DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", vblank_mode="0")
        return dict(os.environ, **extra)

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

    def run_player(self, package, env):
        with tempfile.TemporaryDirectory(prefix="qen-game-", dir=self.work) as work:
            shutil.copy(package, os.path.join(work, "app.qen"))
            subprocess.run([os.path.join(self.build, "qen")], cwd=work, env=env, timeout=600,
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

    # Median frame time with a fixed number of sprites, in seconds.
    def frame_player(self, count=0):
        text = self.run_player(self.package("frame", canvas_project(FRAME_DRAW), disc=True),
                               self.environment(QEN_BENCH_COUNT=str(count)))
        return self.figure(text, r"Frame %d median ([\d.]+) ms" % count, "the player's frame") / 1000

    def frame_love(self, count=0):
        folder = self.love_game("frame", LOVE_WINDOW_CONF, LOVE_FRAME_MAIN, disc=True)
        text = self.run_love(folder, self.environment(QEN_BENCH_COUNT=str(count)))
        return self.figure(text, r"Frame %d median ([\d.]+) ms" % count, "LOVE's frame") / 1000

    # Start to window, GL context and first frame, then quit: wall seconds and peak RSS.
    def first_frame_player(self):
        package = self.package("first", canvas_project(FIRST_DRAW), disc=True)
        self.environment()
        folder = os.path.dirname(package)
        return self.start_to_exit([os.path.join(self.build, "qen")], folder)

    def first_frame_love(self):
        folder = self.love_game("first", LOVE_WINDOW_CONF, LOVE_FIRST_MAIN)
        self.environment()
        return self.start_to_exit([self.love, folder], self.work)

    # Processor time per Box2D step, in seconds, for each box count.
    def box2d_player(self):
        text = self.run_player(self.package("box2d", box2d_project()), self.environment())
        return tuple(self.figure(text, r"Box2D %d ([\d.]+) ms" % count, "the player's Box2D step") / 1000
                     for count in BOX_COUNTS)

    def box2d_love(self):
        folder = self.love_game("box2d", LOVE_HEADLESS_CONF, love_box2d_main())
        text = self.run_love(folder, self.environment())
        return tuple(self.figure(text, r"Box2D %d ([\d.]+) ms" % count, "LOVE's Box2D step") / 1000
                     for count in BOX_COUNTS)

    def sprites(self, jobs):
        """One run of scripts/bench-sprites on the same build: (images, holograms, LOVE) sprite counts at 60 fps."""
        done = subprocess.run([os.path.join(SOURCE, "scripts", "bench-sprites"), "-j", str(jobs), self.build],
                              capture_output=True, text=True, timeout=3600)
        line = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else ""
        found = re.search(r"images (\S+) .*holograms (\S+) .*LOVE (\S+)", line)
        if not found:
            raise RuntimeError("scripts/bench-sprites printed no result:\n" + done.stderr[-600:])
        return tuple(float(v) if re.fullmatch(r"[\d.]+", v) else None for v in found.groups())
