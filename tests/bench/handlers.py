"""The rows of tests/bench/bench.py on a game's script cost at scale: many timers' Ticked handlers that pause or do not,
timers counting beside LOVE's coroutine timers, and value records made in a loop. Each player figure comes from a
project run by qen without a display; each anchor runs the same work in lua5.3 or LOVE."""
import os
import subprocess
import sys

import games

# Stopped frames timed before a storm (their median is the base), game ticks left to settle, and ticks timed.
STORM_FRAMES = 40
STORM_SETTLE = 5
STORM_TICKS = 20
STORM_HANDLER = ("rawset(_G, 'Began', rawget(_G, 'Began') + 1)\nRoot.Delay(Root.Time(0.01))\n"
                 "rawset(_G, 'Ended', rawget(_G, 'Ended') + 1)")
COUNTING_HANDLER = "rawset(_G, 'Began', rawget(_G, 'Began') + 1)"
TIMERS = 10_000
# The frame tick calls a timer's tick at most this often (the tick functions' interval, in seconds).
GAME_TICK = 0.015
TIMER_INTERVAL = 0.1
TIMER_SECONDS = 3.0
VALUE_PASSES = 2_000_000


def function(name, code, typed=""):
    return ('<Children NodeType="function" Name="%s"%s><Script Code="%s"/></Children>'
            % (name, ' Type="%s"' % typed if typed else "", games.attribute(code)))


def root_project(ticked, start, done):
    """A Root-only project with the App plug-in: a stored timer Clock whose Ticked handler is ticked, the start
    function and App.PluginDone, which the plug-in calls each frame until it gives true."""
    return ('<Root Name="BenchHandlers"><Resources><Root.ObjectResource Name="Clock" Type="Root.Timer"><Formats>'
            '<Root.RFInternal/></Formats><Object><Root.Timer><Event_Ticked Code="%s"/></Root.Timer></Object>'
            '</Root.ObjectResource></Resources>'
            '<Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>'
            '<Plugins Plugin="App"/><API NodeType="namespace">%s%s</API></Root>\n'
            % (games.attribute(ticked), function("Start", start), function("PluginDone", done, "bool")))


def storm_project(count, handler):
    """COUNT clones of the stored timer, each raising Ticked at every game tick once started (the frame tick calls a
    timer's tick every 15 ms). PluginDone times STORM_FRAMES frames with the clones stopped, starts them, lets
    STORM_SETTLE ticks pass, then over STORM_TICKS ticks sums what each frame in which a handler began or went on
    took beyond the median stopped frame, and prints that over the events begun."""
    start = ("local clocks = {}\nfor i = 1, %d do\n  local c = Clock:_Clone()\n  c.Interval = Root.Time(0.000001)\n"
             "  clocks[i] = c\nend\nrawset(_G, 'Clocks', clocks) rawset(_G, 'Began', 0) rawset(_G, 'Ended', 0)\n"
             "rawset(_G, 'Ready', 1)" % count)
    done = "\n".join([
        "return (function()",
        "local B = rawget(_G, 'B')",
        "if not B then B = { frame = 0, none = {}, extra = 0, ticks = 0 } rawset(_G, 'B', B) end",
        "if not rawget(_G, 'Ready') then return false end",
        "B.frame = B.frame + 1",
        "local now = os.clock()",
        "local step = now - (B.last or now)",
        "B.last = now",
        "local f = B.frame",
        "if f > 20 and f <= 20 + %d then B.none[#B.none + 1] = step return false end" % STORM_FRAMES,
        "if f == 21 + %d then" % STORM_FRAMES,
        "  table.sort(B.none) B.median = B.none[%d]" % (STORM_FRAMES // 2),
        "  for _, c in ipairs(rawget(_G, 'Clocks')) do c.Started = 1 end",
        "end",
        "if not B.median then return false end",
        "local began, ended = rawget(_G, 'Began'), rawget(_G, 'Ended')",
        "local moved = began ~= (B.began or 0) or ended ~= (B.ended or 0)",
        "if began ~= (B.began or 0) then B.ticks = B.ticks + 1 end",
        "if B.ticks == %d and not B.from then B.from = began B.extra = 0 end" % STORM_SETTLE,
        "if moved and B.from then B.extra = B.extra + step - B.median end",
        "B.began, B.ended = began, ended",
        "if B.ticks < %d then return false end" % (STORM_SETTLE + STORM_TICKS),
        "for _, c in ipairs(rawget(_G, 'Clocks')) do c.Started = 0 end",
        games.SAY % ('string.format("Storm %d ticks, stopped frame %.6f ms, %d began, %d ended", B.ticks, '
                     'B.median * 1000, began, ended)'),
        games.SAY % 'string.format("Event %.2f ns", B.extra * 1e9 / (began - B.from))',
        "return true",
        "end)()"])
    return root_project(handler, start, done)


# lua5.3 running the same scheduler: at each game tick (every 15 ms of frame time) one event a timer, each event a new
# coroutine of the handler that runs to its pause; the paused ones wait in the order they paused (every pause is as
# long) and go on in the first frame whose time sum reaches their due time. A frame's time is the processor time it
# took; the figure is the time of the frames that raised or resumed a handler, after the settling ticks, over their
# events.
LUA_STORM = """local N, SETTLE, TICKS, PAUSE = %d, %d, %d, %s
local began = 0
Root = { Time = function(seconds) return seconds end, Delay = coroutine.yield }
local function handler()
  began = began + 1
  if PAUSE then Root.Delay(Root.Time(0.01)) end
  began = began + 0
end
local queue, dues, head, tail = {}, {}, 1, 0
local sum, last, nextTick, ticks, spent, from = 0, os.clock(), 0, 0, 0, nil
while ticks < SETTLE + TICKS or head <= tail do
  local before = os.clock()
  local worked = false
  if sum >= nextTick and ticks < SETTLE + TICKS then
    nextTick = nextTick + 0.015
    ticks = ticks + 1
    if ticks == SETTLE + 1 then from = began spent = 0 end
    worked = true
    for i = 1, N do
      local co = coroutine.create(handler)
      local _, delay = coroutine.resume(co)
      if coroutine.status(co) ~= 'dead' then tail = tail + 1 queue[tail] = co dues[tail] = sum + delay end
    end
  end
  while head <= tail and dues[head] <= sum do
    local co = queue[head]
    queue[head] = nil head = head + 1
    coroutine.resume(co)
    worked = true
  end
  local now = os.clock()
  if worked and from then spent = spent + (now - before) end
  sum = sum + (now - last)
  last = now
end
io.write(string.format('%%.2f', spent * 1e9 / (began - from)))
"""


def timers_project(count):
    """COUNT clones of the stored timer ticking every TIMER_INTERVAL with the counting handler, the frame tick paced
    as a windowless player paces it: PluginDone measures processor time over TIMER_SECONDS of wall time (the frame
    intervals' sum) and prints the share and the frames a second."""
    start = ("local clocks = {}\nfor i = 1, %d do\n  local c = Clock:_Clone()\n  c.Interval = Root.Time(%s)\n"
             "  c.Started = 1\n  clocks[i] = c\nend\nrawset(_G, 'Clocks', clocks) rawset(_G, 'Began', 0)\n"
             "rawset(_G, 'Ready', 1)" % (count, TIMER_INTERVAL))
    done = "\n".join([
        "return (function()",
        "local B = rawget(_G, 'B')",
        "if not B then B = { frame = 0 } rawset(_G, 'B', B) end",
        "if not rawget(_G, 'Ready') then return false end",
        "B.frame = B.frame + 1",
        "if B.frame == 30 then B.cpu = os.clock() B.wall = 0 B.frames = 0 B.began = rawget(_G, 'Began') end",
        "if B.frame <= 30 then return false end",
        "B.wall = B.wall + Root.SystemInfo.TickInterval",
        "B.frames = B.frames + 1",
        "if B.wall < %s then return false end" % TIMER_SECONDS,
        games.SAY % ('string.format("Share %.3f %% at %.1f fps, %d events", (os.clock() - B.cpu) * 100 / B.wall, '
                     'B.frames / B.wall, rawget(_G, "Began") - B.began)'),
        "return true",
        "end)()"])
    return root_project(COUNTING_HANDLER, start, done)


# LOVE's loop at the rate the player ticks its timers, each frame resuming every coroutine timer, which counts once its
# interval has passed: its processor share over the same wall time, and the events it counted.
LOVE_TIMERS_MAIN = """local COUNT, INTERVAL, SECONDS, FPS = %d, %s, %s, %s
local count = 0
local function timer()
  local due = love.timer.getTime() + INTERVAL
  while true do
    coroutine.yield()
    local now = love.timer.getTime()
    if now >= due then
      due = due + INTERVAL
      count = count + 1
    end
  end
end
local cos = {}
function love.load() for i = 1, COUNT do cos[i] = coroutine.create(timer) coroutine.resume(cos[i]) end end
function love.update(dt) for i = 1, COUNT do coroutine.resume(cos[i]) end end
function love.run()
  love.load()
  local frame, started, cpu, counted = 0, nil, nil, 0
  local next = love.timer.getTime()
  return function()
    love.event.pump()
    for name in love.event.poll() do if name == "quit" then return 0 end end
    love.timer.step()
    love.update(love.timer.getDelta())
    frame = frame + 1
    local now = love.timer.getTime()
    if frame == 30 then started, cpu, counted = now, os.clock(), count end
    if started and now - started >= SECONDS then
      io.write(string.format("Share %%.3f %%%% at %%.1f fps, %%d events\\n", (os.clock() - cpu) * 100 / (now - started),
        (frame - 30) / (now - started), count - counted))
      return 0
    end
    next = next + 1 / FPS
    if next > now then love.timer.sleep(next - now) else next = now end
  end
end
"""


def value_project():
    """Start times VALUE_PASSES records made and dropped, and prints the time a pass."""
    start = ("local t0 = os.clock()\nfor i = 1, %d do local v = Root.Vector3(i, i, 0) end\n"
             "local t = os.clock() - t0\n" % VALUE_PASSES
             + games.SAY % ('string.format("Pass %%.2f ns", t * 1e9 / %d)' % VALUE_PASSES) + "\nRoot.Quit()")
    return ('<Root Name="BenchValues"><Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/>'
            '</Config></Plugins><API NodeType="namespace">%s</API></Root>\n' % function("Start", start))


# The coroutine pipeline's text, the same in the player's project and in lua5.3: a pass is one resume and one yield.
COROUTINE_PIPELINE = ("local produce = coroutine.wrap(function()\n  for i = 1, {N} do coroutine.yield(i) end\nend)\n"
                      "local s = 0\nfor i = 1, {N} do\n  s = s + produce()\nend")


def coroutine_project(passes):
    """Start times the pipeline over passes items as a project's script, and prints the time a pass."""
    start = ("local t0 = os.clock()\n" + COROUTINE_PIPELINE.replace("{N}", str(passes))
             + "\nlocal t = os.clock() - t0\n"
             + games.SAY % ('string.format("Pass %%.2f ns", t * 1e9 / %d)' % passes) + "\nRoot.Quit()")
    return ('<Root Name="BenchCoroutine"><Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/>'
            '</Config></Plugins><API NodeType="namespace">%s</API></Root>\n' % function("Start", start))


def lua_figure(chunk):
    done = subprocess.run(["lua5.3", "-e", chunk], capture_output=True, text=True, check=True)
    return float(done.stdout)


class Handlers:
    def __init__(self, bench):
        self.bench = bench

    @property
    def games(self):
        return self.bench.games

    def run(self, name, project, paced=False):
        """The log of a run of the Root-only project, packed with the App plug-in that keeps it going, without a
        display; without the pacing sleep unless paced."""
        if name not in self.games.packages:
            folder = os.path.join(self.bench.work, "src-" + name)
            os.makedirs(os.path.join(folder, "API"))
            with open(os.path.join(folder, "project.xml"), "w") as f:
                f.write(project)
            with open(os.path.join(folder, "API", "plugins.xml"), "w") as f:
                f.write('<Root><Plugin Name="Root"/><Plugin Name="App" ProjectName="Bench"/></Root>\n')
            with open(os.path.join(folder, "API", "App.xml"), "w") as f:
                f.write('<App NodeType="namespace"/>\n')
            subprocess.run([sys.executable, os.path.join(games.SOURCE, "tools", "qenpack.py"), folder, "-o",
                            os.path.join(folder, "app.qen"), "--api", os.path.join(games.SOURCE, "API")],
                           check=True, stdout=subprocess.DEVNULL)
            self.games.packages[name] = os.path.join(folder, "app.qen")
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        if not paced:
            env["QEN_LOG_OPTIONS"] = "DisableSleep"
        return self.games.run_player(self.games.packages[name], env)

    def storm(self, count, pause=True):
        """Processor nanoseconds an event costs the player: the frame with count clones raising Ticked less the
        frame with them stopped, over count."""
        handler = STORM_HANDLER if pause else COUNTING_HANDLER
        text = self.run("%s-%d" % ("storm" if pause else "handlers", count), storm_project(count, handler))
        return self.games.figure(text, r"Event ([\d.]+) ns", "the storm")

    @staticmethod
    def storm_lua(count, pause=True):
        return lua_figure(LUA_STORM % (count, STORM_SETTLE, STORM_TICKS, "true" if pause else "false"))

    def timers_player(self):
        text = self.run("timers", timers_project(TIMERS), paced=True)
        share = self.games.figure(text, r"Share ([\d.]+) %", "the timers' share")
        return share

    def timers_love(self):
        # LOVE's frames come at the rate the player's frame tick ticks its timers.
        fps = 1 / GAME_TICK
        folder = self.games.love_game("timers-%d" % round(fps), LOVE_TIMERS_CONF,
                                      LOVE_TIMERS_MAIN % (TIMERS, TIMER_INTERVAL, TIMER_SECONDS, fps))
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        return self.games.figure(self.games.run_love(folder, env), r"Share ([\d.]+) %", "LOVE's timers' share")

    def value_player(self):
        text = self.run("values", value_project())
        return self.games.figure(text, r"Pass ([\d.]+) ns", "the value records")

    def coroutine_player(self, passes):
        text = self.run("coroutine", coroutine_project(passes))
        return self.games.figure(text, r"Pass ([\d.]+) ns", "the coroutine pipeline")

    def value_lua(self):
        module = os.path.join(self.bench.work, "value_record.so")
        if not os.path.exists(module):
            subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-I/usr/include/lua5.3", "-o", module,
                            os.path.join(games.HERE, "value_record.c")], check=True)
        chunk = ("package.cpath = %r\nRoot = { Vector3 = require('value_record') }\nlocal t0 = os.clock()\n"
                 "for i = 1, %d do local v = Root.Vector3(i, i, 0) end\n"
                 "io.write(string.format('%%.2f', (os.clock() - t0) * 1e9 / %d))"
                 % (os.path.join(self.bench.work, "?.so"), VALUE_PASSES, VALUE_PASSES))
        return lua_figure(chunk)


# LOVE with only the modules the timers use (event, timer).
LOVE_TIMERS_CONF = """function love.conf(t)
    t.window = false
    for _, name in ipairs({ "window", "graphics", "audio", "sound", "joystick", "physics", "video", "keyboard",
                            "mouse", "touch", "font", "image", "thread", "system", "math", "data" }) do
        t.modules[name] = false
    end
end
"""


def rows(bench):
    """The rows, in the form of bench.py's rows()."""
    handlers = Handlers(bench)
    love = (lambda: handlers.timers_love()) if bench.love else "missing"
    return {
        "storm": ("Root.Timer clones raising Ticked every frame, the handler counting, pausing "
                  "Root.Delay(Root.Time(0.01)) and counting again, processor time an event: the median frame with "
                  "them less the one with them stopped, over the clones, without the pacing sleep (anchor: lua5.3 "
                  "running the same scheduler, a coroutine an event)", 2.0, [
                      ("10000 handlers", "ns", lambda: handlers.storm(10_000),
                       lambda: handlers.storm_lua(10_000)),
                      # The cost of an event at 20,000 over the cost at 2,000: a pause costs what its run costs.
                      ("20000 over 2000", "ns", lambda: handlers.storm(20_000), lambda: handlers.storm(2_000), 1.2),
                  ]),
        "handlers": ("10,000 Root.Timer clones raising Ticked every frame, the handler counting without a pause, "
                     "processor time an event as in the storm row (anchor: the goal, 1,000 ns)", 1.0, [
                         ("10000 handlers", "ns", lambda: handlers.storm(10_000, pause=False), lambda: 1000.0),
                         ("lua5.3, the same scheduler", "ns", None, lambda: handlers.storm_lua(10_000, pause=False),
                          None),
                     ]),
        "timers": ("%d Root.Timer clones ticking every %.1f s with a counting Ticked handler, windowless, the "
                   "processor share over %.0f s of wall time (anchor: LOVE resuming as many coroutine timers every "
                   "frame, its frames at the rate the player ticks its timers, one each %.0f ms)"
                   % (TIMERS, TIMER_INTERVAL, TIMER_SECONDS, GAME_TICK * 1000), 1.5, [
                       ("share", "%", lambda: handlers.timers_player(), love)]),
        "values": ("Root.Vector3(i, i, 0) made and dropped in a loop of %s passes, run as a project script (anchor: "
                   "lua5.3, the same text on a C module's class whose userdata holds three floats and has no "
                   "finalizer)" % format(VALUE_PASSES, ","), 1.2, [
                       ("pass", "ns", lambda: handlers.value_player(), lambda: handlers.value_lua())]),
    }


ROWS = "storm,handlers,timers,values"

if __name__ == "__main__":
    sys.exit("handlers.py: run through tests/bench/bench.py (scripts/bench --rows %s)" % ROWS)
