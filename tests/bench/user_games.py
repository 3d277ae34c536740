"""The games a user writes, for the game-at-scale rows of tests/bench/bench.py: each is a project written as the guide
(docs/first-project.md) and the API reference teach, beside its twin in LOVE 11.4 written as a LOVE user would, both
at 800 by 600 under the bench's display with frame limits off (the player: QEN_LOG_OPTIONS=DisableFramerateLimits;
LOVE: t.window.vsync = 0; each keeps its loop's own 1 ms pause, the player's pacing sleep and love.run's
love.timer.sleep(0.001)).

Every program measures itself the same way: it counts the frames drawn over SECONDS of wall time after WARM seconds,
then reads its resident size from /proc/self/statm and prints one line of figures ("Game <name> <count> fps ... rss
...") with the checks of its game beside them, and quits."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import games

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
BUG = os.path.join(SOURCE, "examples", "game", "Images", "hero-stand.png")
GROUND = [os.path.join(SOURCE, "examples", "game", "Images", name) for name in ("grass.png", "sand.png", "stone.png")]
WARM = 2.0
SECONDS = 4.0
SAY = games.SAY
attribute = games.attribute

# The figures line, the same on both sides: the count, frames a second, resident bytes, then the game's own checks.
FIGURES = re.compile(r"Game (\w+) (\d+) fps ([\d.]+) rss (\d+)((?: \w+ [-\d.]+)*)")


def window(caption, draw):
    """The guide's window of one game canvas, 800 by 600, its Draw script the measure (a canvas's own Draw script runs
    after the game's draw of its scenes)."""
    return ("""        <GUI.WindowResource Name="Main" Type="GUI.Window">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <GUI.Window Name="Main" Caption="%s">
                    <Size X="800" Y="600"/>
                    <Children>
                        <GUI.Canvas Name="Screen" FramerateMaximum="60">
                            <Size X="800" Y="600"/>
                            <Event_Draw Code="%s"/>
                        </GUI.Canvas>
                    </Children>
                </GUI.Window>
            </Object>
        </GUI.WindowResource>
""" % (caption, attribute(draw)))


def measure_draw(name, checks):
    """The canvas's Draw script: frames over SECONDS after WARM, then the figures line and the end of the run. checks
    is a Lua expression of the text of the game's checks (" name value" pairs)."""
    return """if GUI.ActiveRenderer.CurrentPhase == 0 then
  local M = rawget(_G, 'Measure')
  local now = Root.Time.Now().TotalSeconds
  if not M then
    -- QEN_BENCH_SECONDS lengthens the measure, for a profile of the game.
    local seconds = tonumber(os.getenv('QEN_BENCH_SECONDS') or '')
    M = { first = now, frames = 0, warm = %(warm)s, seconds = seconds or %(seconds)s }
    rawset(_G, 'Measure', M)
  end
  if not M.start and now - M.first >= M.warm then
    M.start = now
    M.frames = 0
    M.begin = rawget(_G, 'MeasureBegin')
    if M.begin then M.begin() end
  elseif M.start and not M.done then
    M.frames = M.frames + 1
    if now - M.start >= M.seconds then
      M.done = true
      M.elapsed = now - M.start
      local statm = io.open('/proc/self/statm')
      local pages = tonumber(statm:read('a'):match('%%d+%%s+(%%d+)'))
      statm:close()
      %(say)s
      Root.Quit()
    end
  end
end
""" % {"warm": WARM, "seconds": SECONDS,
       "say": SAY % ("string.format('Game %s %%d fps %%.3f rss %%d', COUNT, M.frames / M.elapsed, pages * 4096) .. %s"
                     % (name, checks))}


def plugins(physics):
    config = ('<Game.Config%s><Canvases ControlName="Screen"><Scenes Scenes="Field"/></Canvases></Game.Config>'
              % (' Physics="PhysicsBox2D.Physics"' if physics else ""))
    return ("""    <Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>
    <Plugins Plugin="GUI"><Config><GUI.Config StartingWindow="Main"/></Config></Plugins>
    <Plugins Plugin="OpenGL"/>
    <Plugins Plugin="Game"><Config>%s</Config></Plugins>
""" % config) + ('    <Plugins Plugin="PhysicsBox2D"/>\n' if physics else "")


def one_tile_sprite(name, shape, images=1):
    """A sprite of 16 by 16 tiles, one a picture of the image list (with a box of its size when shape is set)."""
    shapes = ('<PhysicsShapes><Game.ShapeBox><Size X="16" Y="16" Z="16"/></Game.ShapeBox></PhysicsShapes>'
              if shape else "")
    tiles = "".join('<Tiles Name="tile%d"><Poses Name="still"><Sequences><Tracks ImageIndex="%d"/>%s</Sequences>'
                    '</Poses></Tiles>' % (i, i, '<Tracks PhysicsShapeIndex="0"/>' if shape else "")
                    for i in range(images))
    return ("""        <Game.Sprite Name="%s" Type="Game.SpriteData">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <Game.SpriteData Name="%s">
                    <TileAxisX X="16"/><TileAxisY Y="16"/><TileAxisZ Z="16"/>
                    %s%s
                </Game.SpriteData>
            </Object>
        </Game.Sprite>
""" % (name, name, shapes, tiles))


CAMERA = """<AmbientLightColor Red="1" Green="1" Blue="1" Alpha="1"/>
                    <DefaultCamera Clearing="Color">
                        <Orientation X="0.5" Y="0.5" Z="-0.5" W="0.5"/>
                        <BackgroundColor Red="0.2" Green="0.4" Blue="0.2" Alpha="1"/>
                    </DefaultCamera>"""


# ---- The swarm: a score label, a dynamic player actor and COUNT actors cloned from a template actor with one 16x16
# tile, kinematic Box2D bodies, each with a Created behaviour: step, wait 0.2-1.0 s, turn. Each step first checks that
# the actor stands where its script put it last (Misplaced counts those that do not); Steps counts the steps, which
# at a mean wait of 0.6 s come to COUNT / 0.6 a second.
SWARM_STEP = """local x = this.Position.X
local y = this.Position.Y
local dx = 8
local dy = 0
if math.random() < 0.5 then
  dx = 0
  dy = 8
end
while true do
  local at = this.Position
  if math.abs(at.X - x) > 0.01 or math.abs(at.Y - y) > 0.01 then
    App.Misplaced = App.Misplaced + 1
  end
  x = x + dx
  y = y + dy
  if x > 392 then x = x - 784 elseif x < -392 then x = x + 784 end
  if y > 292 then y = y - 584 elseif y < -292 then y = y + 584 end
  this.Position = Root.Vector3(x, y, 0)
  App.Steps = App.Steps + 1
  Score.Text = 'Score ' .. App.Steps
  Root.Delay(Root.Time(0.2 + math.random() * 0.8))
  dx, dy = -dy, dx
end
"""

SWARM_OPENED = """while this.Finished == 0 do
  Root.Delay(Root.Time(0))
end
local count = tonumber(os.getenv('QEN_BENCH_COUNT') or '1000')
rawset(_G, 'COUNT', count)
for i = 2, count do
  local bug = Bug:_Clone()
  bug.Position = Root.Vector3(math.random(-49, 49) * 8, math.random(-36, 36) * 8, 0)
  this:_Add_Children(bug)
end
Player.Velocity = Root.Vector3(20, 0, 0)
rawset(_G, 'MeasureBegin', function() rawset(_G, 'StepsBefore', App.Steps) end)
"""

SWARM_CHECKS = ("string.format(' steps %.3f misplaced %d', (App.Steps - rawget(_G, 'StepsBefore')) / M.elapsed "
                "/ (COUNT / 0.6), App.Misplaced)")


def swarm_project():
    scene = """        <Game.SceneResource Name="Field" Type="Game.Scene">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <Game.Scene Name="Field">
                    %s
                    <Children>
                        <Game.Label Name="Score" PhysicsType="Disabled" Text="Score 0">
                            <Position X="-390" Y="-290" Z="0"/>
                        </Game.Label>
                        <Game.Actor Name="Player">
                            <Layers Sprite="BugSprite"/>
                            <Poses Name="still"/>
                        </Game.Actor>
                        <Game.Actor Name="Bug" PhysicsType="Controlled">
                            <Layers Sprite="BugSprite"/>
                            <Poses Name="still"/>
                            <Event_Created Code="%s"/>
                        </Game.Actor>
                    </Children>
                    <Event_Opened Code="%s"/>
                </Game.Scene>
            </Object>
        </Game.SceneResource>
""" % (CAMERA, attribute(SWARM_STEP), attribute(SWARM_OPENED))
    return ("""<?xml version="1.0" encoding="UTF-8"?>
<Root Name="Swarm">
    <Resources>
%s        <Root.ImageList Name="BugImages"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>
%s%s    </Resources>
%s    <API NodeType="namespace">
        <Children NodeType="property" Name="Steps" Type="int" GeneratedFlags="user"/>
        <Children NodeType="property" Name="Misplaced" Type="int" GeneratedFlags="user"/>
        <Children NodeType="function" Name="Start"><Script Code="BugSprite.Object.Images = BugImages"/></Children>
    </API>
</Root>
""" % (window("Swarm", measure_draw("swarm", SWARM_CHECKS)), one_tile_sprite("BugSprite", True), scene,
       plugins(True)))


LOVE_CONF = """function love.conf(t)
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
  t.window.title = "%s"
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
end
"""

# The measure of love.draw, as the player's: frames over SECONDS after WARM, then the figures line and the end.
LOVE_MEASURE = """local Measure = { frames = 0, warm = %(warm)s, seconds = tonumber(os.getenv("QEN_BENCH_SECONDS") or "") or %(seconds)s }
local function measure(name, count, checks, begin)
  local M = Measure
  local now = love.timer.getTime()
  M.first = M.first or now
  if not M.start and now - M.first >= M.warm then
    M.start = now
    M.frames = 0
    if begin then begin() end
  elseif M.start and not M.done then
    M.frames = M.frames + 1
    if now - M.start >= M.seconds then
      M.done = true
      M.elapsed = now - M.start
      local statm = io.open("/proc/self/statm")
      local pages = tonumber(statm:read("*a"):match("%%d+%%s+(%%d+)"))
      statm:close()
      io.write(string.format("Game %%s %%d fps %%.3f rss %%d", name, count, M.frames / M.elapsed, pages * 4096)
        .. checks(M) .. "\\n")
      io.flush()
      love.event.quit()
    end
  end
end
""" % {"warm": WARM, "seconds": SECONDS}

LOVE_SWARM = LOVE_MEASURE + """
local COUNT = tonumber(os.getenv("QEN_BENCH_COUNT") or "1000")
local world, image, player
local bugs = {}
local steps, misplaced, stepsBefore = 0, 0, 0

local function behaviour(bug)
  local x, y = bug.body:getPosition()
  local dx, dy = 8, 0
  if math.random() < 0.5 then
    dx, dy = 0, 8
  end
  while true do
    local px, py = bug.body:getPosition()
    if math.abs(px - x) > 0.01 or math.abs(py - y) > 0.01 then
      misplaced = misplaced + 1
    end
    x = x + dx
    y = y + dy
    if x > 792 then x = x - 784 elseif x < 8 then x = x + 784 end
    if y > 592 then y = y - 584 elseif y < 8 then y = y + 584 end
    bug.body:setPosition(x, y)
    steps = steps + 1
    coroutine.yield(0.2 + math.random() * 0.8)
    dx, dy = -dy, dx
  end
end

function love.load()
  love.physics.setMeter(100)
  world = love.physics.newWorld(0, 0, true)
  image = love.graphics.newImage("bug.png")
  image:setFilter("nearest", "nearest")
  player = love.physics.newBody(world, 400, 300, "dynamic")
  love.physics.newFixture(player, love.physics.newRectangleShape(16, 16))
  player:setLinearVelocity(20, 0)
  for i = 1, COUNT do
    local body = love.physics.newBody(world, 400 + love.math.random(-49, 49) * 8, 300 + love.math.random(-36, 36) * 8,
      "kinematic")
    love.physics.newFixture(body, love.physics.newRectangleShape(16, 16))
    bugs[i] = { body = body, co = coroutine.create(behaviour), wake = 0 }
  end
  local now = love.timer.getTime()
  for i = 1, COUNT do
    local bug = bugs[i]
    local _, wait = coroutine.resume(bug.co, bug)
    bug.wake = now + wait
  end
end

function love.update(dt)
  world:update(dt)
  local now = love.timer.getTime()
  for i = 1, #bugs do
    local bug = bugs[i]
    if now >= bug.wake then
      local _, wait = coroutine.resume(bug.co)
      bug.wake = now + wait
    end
  end
end

function love.draw()
  love.graphics.clear(0.2, 0.4, 0.2, 1)
  for i = 1, #bugs do
    local body = bugs[i].body
    love.graphics.draw(image, body:getX(), body:getY(), 0, 1, 1, 8, 8)
  end
  love.graphics.draw(image, player:getX(), player:getY(), 0, 1, 1, 8, 8)
  love.graphics.print("Score " .. steps, 10, 10)
  measure("swarm", COUNT, function(M)
    return string.format(" steps %.3f misplaced %d", (steps - stepsBefore) / M.elapsed / (COUNT / 0.6), misplaced)
  end, function() stepsBefore = steps end)
end
"""


# ---- The platformer: a tile patch of 200 by 200 tiles of three ground images (40,000 tiles), a player actor with a
# Box2D body moving through it, and the scene's camera following the player in the player's Ticked handler. Moved is
# how far the player went over how far its velocity takes it; Follow how far the camera stands from the player.
PLATFORM_TICKED = """local at = this.Position
this.Scene.DefaultCamera.Position = Root.Vector3(at.X, at.Y, 0)
"""

PLATFORM_OPENED = """local count = tonumber(os.getenv('QEN_BENCH_COUNT') or '40000')
rawset(_G, 'COUNT', count)
local side = math.floor(math.sqrt(count) + 0.5)
Ground.TileCountX = side
Ground.TileCountY = side
Ground.TileCountZ = 1
local tiles = {}
for i = 1, side * side do
  tiles[i] = 1 + (i * 7 + (i // side) * 3) % 3
end
Ground.Tiles = tiles
Player.Velocity = Root.Vector3(100, 60, 0)
local player = Player
rawset(_G, 'ThePlayer', player)
rawset(_G, 'MeasureBegin', function()
  rawset(_G, 'StartX', player.Position.X)
  rawset(_G, 'StartTime', Root.Time.Now().TotalSeconds)
end)
"""

PLATFORM_CHECKS = ("(function() local player = rawget(_G, 'ThePlayer') local camera = player.Scene.DefaultCamera "
                   "return string.format(' moved %.3f follow %.2f', (player.Position.X - rawget(_G, 'StartX')) "
                   "/ (100 * (Root.Time.Now().TotalSeconds - rawget(_G, 'StartTime'))), "
                   "math.abs(player.Position.X - camera.Position.X) + math.abs(player.Position.Y - camera.Position.Y)) "
                   "end)()")


def platform_project():
    scene = """        <Game.SceneResource Name="Field" Type="Game.Scene">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <Game.Scene Name="Field">
                    %s
                    <Children>
                        <Game.Tilepatch Name="Ground" Sprite="GroundSprite" PhysicsType="Disabled"/>
                        <Game.Actor Name="Player" TickCallInterval="0">
                            <Layers Sprite="HeroSprite"/>
                            <Poses Name="still"/>
                            <Event_Ticked Code="%s"/>
                        </Game.Actor>
                    </Children>
                    <Event_Opened Code="%s"/>
                </Game.Scene>
            </Object>
        </Game.SceneResource>
""" % (CAMERA, attribute(PLATFORM_TICKED), attribute(PLATFORM_OPENED))
    return ("""<?xml version="1.0" encoding="UTF-8"?>
<Root Name="Platform">
    <Resources>
%s        <Root.ImageList Name="GroundImages"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>
        <Root.ImageList Name="HeroImages"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>
%s%s%s    </Resources>
%s    <API NodeType="namespace">
        <Children NodeType="function" Name="Start"><Script Code="GroundSprite.Object.Images = GroundImages
HeroSprite.Object.Images = HeroImages"/></Children>
    </API>
</Root>
""" % (window("Platform", measure_draw("platform", PLATFORM_CHECKS)), one_tile_sprite("GroundSprite", False, 3),
       one_tile_sprite("HeroSprite", True), scene, plugins(True)))


LOVE_PLATFORM = LOVE_MEASURE + """
local COUNT = tonumber(os.getenv("QEN_BENCH_COUNT") or "40000")
local SIDE = math.floor(math.sqrt(COUNT) + 0.5)
local world, player, images, hero
local tiles = {}
local startX, startTime

function love.load()
  love.physics.setMeter(100)
  world = love.physics.newWorld(0, 0, true)
  images = {}
  for i, name in ipairs({ "grass.png", "sand.png", "stone.png" }) do
    images[i] = love.graphics.newImage(name)
    images[i]:setFilter("nearest", "nearest")
  end
  hero = love.graphics.newImage("hero.png")
  hero:setFilter("nearest", "nearest")
  for i = 1, SIDE * SIDE do
    tiles[i] = 1 + (i * 7 + math.floor(i / SIDE) * 3) % 3
  end
  player = love.physics.newBody(world, 0, 0, "dynamic")
  love.physics.newFixture(player, love.physics.newRectangleShape(16, 16))
  player:setLinearVelocity(100, 60)
end

function love.update(dt)
  world:update(dt)
end

function love.draw()
  love.graphics.clear(0.2, 0.4, 0.2, 1)
  local cx, cy = player:getPosition()
  love.graphics.push()
  love.graphics.translate(math.floor(400 - cx), math.floor(300 - cy))
  -- The map's top-left corner, the grid lying about the origin; only the tiles the view shows are drawn.
  local left = -SIDE * 8
  local first = math.max(0, math.floor((cx - 400 - left) / 16))
  local last = math.min(SIDE - 1, math.floor((cx + 400 - left) / 16))
  local top = math.max(0, math.floor((cy - 300 - left) / 16))
  local bottom = math.min(SIDE - 1, math.floor((cy + 300 - left) / 16))
  for row = top, bottom do
    for column = first, last do
      love.graphics.draw(images[tiles[row * SIDE + column + 1]], left + column * 16, left + row * 16)
    end
  end
  love.graphics.draw(hero, cx, cy, 0, 1, 1, 8, 8)
  love.graphics.pop()
  measure("platform", COUNT, function(M)
    local x = player:getX()
    return string.format(" moved %.3f follow %.2f", (x - startX) / (100 * (love.timer.getTime() - startTime)), 0)
  end, function() startX = player:getX() startTime = love.timer.getTime() end)
end
"""

# ---- The shower: one script in the scene's Opened handler makes holograms of one image at the top, each of its own
# tint and falling with its velocity, a hundredth of COUNT a frame, and drops the oldest ones beyond COUNT. Alive is
# how many fell at the end over COUNT; Moved how far the oldest fell over how far its velocity takes it.
SHOWER_OPENED = """local count = tonumber(os.getenv('QEN_BENCH_COUNT') or '10000')
rawset(_G, 'COUNT', count)
rawset(_G, 'Scene', this)
local drops = {}
rawset(_G, 'Drops', drops)
local first = 1
local made = 0
while true do
  for i = 1, math.max(1, count // 100) do
    local drop = Game.Hologram()
    drop.Image = Drop
    drop.PhysicsType = Game.PhysicsType.Disabled
    drop.Position = Root.Vector3(math.random(-392, 392), math.random(-320, -280), 0)
    drop.Scale = Root.Vector3(16, 16, 16)
    drop.TintColor = Root.ColorHDR(math.random(), math.random(), math.random(), 1)
    drop.Velocity = Root.Vector3(0, 300, 0)
    this:_Add_Children(drop)
    made = made + 1
    drops[made] = drop
  end
  while made - first + 1 > count do
    this:_Remove_Children(drops[first])
    drops[first] = nil
    first = first + 1
  end
  rawset(_G, 'Oldest', first)
  Root.Delay(Root.Time(0))
end
"""

SHOWER_CHECKS = ("(function() local drops = rawget(_G, 'Drops') local oldest = drops[rawget(_G, 'Oldest')] "
                 "return string.format(' alive %.3f moved %.3f', (#rawget(_G, 'Scene').Children) / COUNT, "
                 "(oldest.Position.Y + 300) / (300 * oldest.Time)) end)()")


def shower_project():
    scene = """        <Game.SceneResource Name="Field" Type="Game.Scene">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <Game.Scene Name="Field">
                    %s
                    <Event_Opened Code="%s"/>
                </Game.Scene>
            </Object>
        </Game.SceneResource>
""" % (CAMERA, attribute(SHOWER_OPENED))
    return ("""<?xml version="1.0" encoding="UTF-8"?>
<Root Name="Shower">
    <Resources>
%s        <Root.Image Name="Drop"><Formats><Root.RFPackageEntry/></Formats></Root.Image>
%s    </Resources>
%s</Root>
""" % (window("Shower", measure_draw("shower", SHOWER_CHECKS)), scene, plugins(False)))


LOVE_SHOWER = LOVE_MEASURE + """
local COUNT = tonumber(os.getenv("QEN_BENCH_COUNT") or "10000")
local image
local drops = {}
local first, made = 1, 0

function love.load()
  image = love.graphics.newImage("drop.png")
  image:setFilter("nearest", "nearest")
end

function love.update(dt)
  for i = 1, math.max(1, math.floor(COUNT / 100)) do
    made = made + 1
    drops[made] = { x = love.math.random(8, 792), y = love.math.random(-20, 20), r = love.math.random(),
      g = love.math.random(), b = love.math.random(), t = 0 }
  end
  while made - first + 1 > COUNT do
    drops[first] = nil
    first = first + 1
  end
  for i = first, made do
    local drop = drops[i]
    drop.y = drop.y + 300 * dt
    drop.t = drop.t + dt
  end
end

function love.draw()
  love.graphics.clear(0.2, 0.4, 0.2, 1)
  for i = first, made do
    local drop = drops[i]
    love.graphics.setColor(drop.r, drop.g, drop.b, 1)
    love.graphics.draw(image, drop.x, drop.y, 0, 1, 1, 8, 8)
  end
  love.graphics.setColor(1, 1, 1, 1)
  measure("shower", COUNT, function(M)
    local oldest = drops[first]
    return string.format(" alive %.3f moved %.3f", (made - first + 1) / COUNT, 1)
  end)
end
"""

# ---- Labels: COUNT labels in a grid of 40 columns 20 pixels apart and rows 12 apart, none over another, each showing
# a number below 100 that the scene's one script changes every frame. Shown says whether the first label shows the
# script's last number.
LABELS_OPENED = """local count = tonumber(os.getenv('QEN_BENCH_COUNT') or '2000')
rawset(_G, 'COUNT', count)
local labels = {}
for i = 1, count do
  local label = Game.Label()
  label.PhysicsType = Game.PhysicsType.Disabled
  label.Position = Root.Vector3(-396 + ((i - 1) % 40) * 20, -298 + ((i - 1) // 40) * 12, 0)
  label.Text = tostring(i)
  this:_Add_Children(label)
  labels[i] = label
end
rawset(_G, 'Labels', labels)
local frame = 0
while true do
  frame = frame + 1
  rawset(_G, 'Changes', frame)
  for i = 1, count do
    labels[i].Text = tostring((frame + i) % 100)
  end
  Root.Delay(Root.Time(0))
end
"""

LABELS_CHECKS = ("(function() local labels = rawget(_G, 'Labels') "
                 "return string.format(' shown %.3f', tonumber(labels[1].Text) == (rawget(_G, 'Changes') + 1) % 100 "
                 "and 1 or 0) end)()")


def labels_project():
    scene = """        <Game.SceneResource Name="Field" Type="Game.Scene">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <Game.Scene Name="Field">
                    %s
                    <Event_Opened Code="%s"/>
                </Game.Scene>
            </Object>
        </Game.SceneResource>
""" % (CAMERA, attribute(LABELS_OPENED))
    return ("""<?xml version="1.0" encoding="UTF-8"?>
<Root Name="Labels">
    <Resources>
%s%s    </Resources>
%s</Root>
""" % (window("Labels", measure_draw("labels", LABELS_CHECKS)), scene, plugins(False)))


LOVE_LABELS = LOVE_MEASURE + """
local COUNT = tonumber(os.getenv("QEN_BENCH_COUNT") or "2000")
local texts = {}
local frame = 0

function love.update(dt)
  frame = frame + 1
  for i = 1, COUNT do
    texts[i] = tostring((frame + i) % 100)
  end
end

function love.draw()
  love.graphics.clear(0.2, 0.4, 0.2, 1)
  for i = 1, COUNT do
    love.graphics.print(texts[i], 4 + ((i - 1) % 40) * 20, 2 + math.floor((i - 1) / 40) * 12)
  end
  measure("labels", COUNT, function(M) return " shown 1.000" end)
end
"""

# The same twin drawing what a label draws by default as well: its shadow (black at a tenth of full alpha, a tenth of a
# line below and to the right) under its text, so that both sides put the same glyphs on the screen.
LOVE_LABELS_SHADOWED = LOVE_LABELS.replace(
    "    love.graphics.print(texts[i], 4 + ((i - 1) % 40) * 20, 2 + math.floor((i - 1) / 40) * 12)\n",
    "    local x, y = 4 + ((i - 1) % 40) * 20, 2 + math.floor((i - 1) / 40) * 12\n"
    "    love.graphics.setColor(0, 0, 0, 0.1)\n"
    "    love.graphics.print(texts[i], x + 1, y + 1)\n"
    "    love.graphics.setColor(1, 1, 1, 1)\n"
    "    love.graphics.print(texts[i], x, y)\n").replace('measure("labels"', 'measure("labelsshadowed"')

# ---- Still sprites: COUNT actors of one 16x16 tile, cloned from a template actor, without scripts or physics, beside
# COUNT holograms of the same image at the same places.
STILL_OPENED = """local count = tonumber(os.getenv('QEN_BENCH_COUNT') or '5000')
rawset(_G, 'COUNT', count)
local seed = 12345
local function place()
  seed = (seed * 16807) %% 2147483647
  local x = seed %% 784 - 392
  seed = (seed * 16807) %% 2147483647
  return Root.Vector3(x, seed %% 584 - 292, 0)
end
for i = 1, count do
  %s
end
%s
"""

STILL_ACTOR = """local bug = Bug:_Clone()
  bug.Position = place()
  this:_Add_Children(bug)"""

STILL_HOLOGRAM = """local bug = Game.Hologram()
  bug.PhysicsType = Game.PhysicsType.Disabled
  bug.Image = BugImage
  bug.Position = place()
  bug.Scale = Root.Vector3(16, 16, 16)
  this:_Add_Children(bug)"""


def still_project(holograms):
    children = "" if holograms else """<Children>
                        <Game.Actor Name="Bug" PhysicsType="Disabled" Visible="0">
                            <Layers Sprite="BugSprite"/>
                            <Poses Name="still"/>
                        </Game.Actor>
                    </Children>"""
    opened = STILL_OPENED % (STILL_HOLOGRAM if holograms else STILL_ACTOR, "" if holograms else "this:_Remove_Children(Bug)")
    if not holograms:
        opened = opened.replace("local bug = Bug:_Clone()", "local bug = Bug:_Clone()\n  bug.Visible = 1")
    scene = """        <Game.SceneResource Name="Field" Type="Game.Scene">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <Game.Scene Name="Field">
                    %s
                    %s
                    <Event_Opened Code="%s"/>
                </Game.Scene>
            </Object>
        </Game.SceneResource>
""" % (CAMERA, children, attribute(opened))
    resources = ('        <Root.Image Name="BugImage"><Formats><Root.RFPackageEntry/></Formats></Root.Image>\n'
                 if holograms else
                 '        <Root.ImageList Name="BugImages"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>\n'
                 + one_tile_sprite("BugSprite", False))
    start = "" if holograms else ('    <API NodeType="namespace"><Children NodeType="function" Name="Start">'
                                  '<Script Code="BugSprite.Object.Images = BugImages"/></Children></API>\n')
    name = "stillholograms" if holograms else "stillactors"
    return ("""<?xml version="1.0" encoding="UTF-8"?>
<Root Name="Still">
    <Resources>
%s%s%s    </Resources>
%s%s</Root>
""" % (window("Still", measure_draw(name, "''")), resources, scene, plugins(False), start))


class Figures(tuple):
    """A run's frames a second and resident bytes, with its checks by name (a dict) beside them."""

    def __new__(cls, fps, rss, checks):
        made = super().__new__(cls, (fps, rss))
        made.checks = checks
        return made


class Measured(tuple):
    """What a bench row takes of a run: its figures (seconds a frame, bytes an object) with the run's checks beside
    them and its frames a second, for the row's printing (tests/bench/bench.py)."""

    def __new__(cls, figures, checks, fps=None):
        made = super().__new__(cls, figures)
        made.checks = checks
        made.fps = fps
        return made


def frame(figures):
    return Measured((1.0 / figures[0],), figures.checks, figures[0])


def per_object(large, small, count, base):
    """Resident bytes an object from two runs of a game, at count objects and at base."""
    return Measured(((large[1] - small[1]) / float(count - base),), dict(large.checks), None)


def parse(text, name, count, what):
    for found in FIGURES.finditer(text):
        if found.group(1) == name and int(found.group(2)) == count:
            parts = found.group(5).split()
            checks = {parts[i]: float(parts[i + 1]) for i in range(0, len(parts), 2)}
            return Figures(float(found.group(3)), int(found.group(4)), checks)
    raise RuntimeError(what + " printed no figures for %s %d:\n%s" % (name, count, text[-1500:]))


class UserGames:
    """Packs and runs the games and their twins under the bench's display (games.Games)."""

    def __init__(self, games_runner):
        self.games = games_runner
        self.work = games_runner.work

    def package(self, name, project, image_lists, split=None):
        """The project packed once, with its image lists (URI -> files) and its images kept as entries (URI ->
        file)."""
        if name not in self.games.packages:
            folder = os.path.join(self.work, "src-" + name)
            os.makedirs(os.path.join(folder, "API"))
            with open(os.path.join(folder, "project.xml"), "w") as f:
                f.write(project)
            with open(os.path.join(folder, "API", "plugins.xml"), "w") as f:
                f.write("<Root>%s</Root>\n" % "".join('<Plugin Name="%s"/>' % plugin
                                                     for plugin in re.findall(r'<Plugins Plugin="(\w+)"', project)))
            command = [sys.executable, os.path.join(SOURCE, "tools", "qenpack.py"), folder, "-o",
                       os.path.join(folder, "app.qen"), "--api", os.path.join(SOURCE, "API")]
            for uri, files in image_lists.items():
                names = []
                for path in files:
                    shutil.copy(path, os.path.join(folder, os.path.basename(path)))
                    names.append(os.path.basename(path))
                command += ["--image-list", "%s=%s" % (uri, ",".join(names))]
            for uri, path in (split or {}).items():
                shutil.copy(path, os.path.join(folder, uri + ".png"))
                command += ["--split", "%s=%s.png" % (uri, uri)]
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            self.games.packages[name] = os.path.join(folder, "app.qen")
        return self.games.packages[name]

    def love_folder(self, name, main, files):
        folder = os.path.join(self.work, "love-" + name)
        if not os.path.isdir(folder):
            os.makedirs(folder)
            with open(os.path.join(folder, "conf.lua"), "w") as f:
                f.write(LOVE_CONF % name)
            with open(os.path.join(folder, "main.lua"), "w") as f:
                f.write(main)
            for target, path in files.items():
                shutil.copy(path, os.path.join(folder, target))
        return folder

    def player(self, name, project, image_lists, count, extra_options="", split=None):
        package = self.package(name, project, image_lists, split)
        options = "DisableFramerateLimits" + ("," + extra_options if extra_options else "")
        # An Error opens a message box: answered at once, so that a failing game ends instead of waiting.
        answers = os.path.join(self.work, "no-answers")
        open(answers, "a").close()
        env = self.games.environment(QEN_BENCH_COUNT=str(count), QEN_LOG_OPTIONS=options, QEN_DIALOG_ANSWERS=answers)
        text = self.games.run_player(package, env, timeout=120)
        if "[Error]" in text or "[Fatal]" in text:
            raise RuntimeError("the player's %s logged an error:\n%s" % (name, text[-1500:]))
        return parse(text, name, count, "the player's " + name)

    def love(self, name, main, files, count):
        folder = self.love_folder(name, main, files)
        text = self.games.run_love(folder, self.games.environment(QEN_BENCH_COUNT=str(count)))
        return parse(text, name, count, "LOVE's " + name)

    def swarm_player(self, count):
        return self.player("swarm", swarm_project(), {"BugImages": [BUG]}, count)

    def swarm_love(self, count):
        return self.love("swarm", LOVE_SWARM, {"bug.png": BUG}, count)

    def platform_player(self, count):
        return self.player("platform", platform_project(), {"GroundImages": GROUND, "HeroImages": [BUG]}, count)

    def platform_love(self, count):
        files = {os.path.basename(path): path for path in GROUND}
        files["hero.png"] = BUG
        return self.love("platform", LOVE_PLATFORM, files, count)

    def shower_player(self, count):
        return self.player("shower", shower_project(), {}, count, split={"Drop": BUG})

    def shower_love(self, count):
        return self.love("shower", LOVE_SHOWER, {"drop.png": BUG}, count)

    def labels_player(self, count):
        return self.player("labels", labels_project(), {}, count)

    def labels_love(self, count):
        return self.love("labels", LOVE_LABELS, {}, count)

    def labelsshadowed_love(self, count):
        return self.love("labelsshadowed", LOVE_LABELS_SHADOWED, {}, count)

    def stillactors_player(self, count):
        return self.player("stillactors", still_project(False), {"BugImages": [BUG]}, count)

    def stillholograms_player(self, count):
        return self.player("stillholograms", still_project(True), {}, count, split={"BugImage": BUG})


# The counts of the memory rows: resident bytes an object are taken between a run of MEMORY_BASE objects and one of
# the row's count.
MEMORY_BASE = {"swarm": 100, "shower": 1000}


def rows(bench):
    """The game rows as tests/bench/bench.py's rows() lists them: (title, goal, measures). A figure is seconds a frame
    (frames are compared by frame time: a goal of 0.8x is 1.25 times the anchor's frames a second, shown below the
    figures) or resident bytes an object."""
    # The bench's game runner is asked for when a run starts: the harness's own test makes rows without one.
    users = []

    def user():
        if not users:
            users.append(UserGames(bench.games))
        return users[0]

    love = lambda measure: measure if bench.love else "missing"

    def frames(game, count, side):
        return lambda: frame(getattr(user(), "%s_%s" % (game, side))(count))

    def memory(game, count, side):
        base = MEMORY_BASE[game]

        def measure():
            run = getattr(user(), "%s_%s" % (game, side))
            return per_object(run(count), run(base), count, base)
        return measure

    return {
        "swarm": ("the swarm: a score label, a dynamic player actor and N actors cloned from a template actor of one "
                  "16x16 tile with kinematic Box2D bodies, each a Created behaviour that steps, waits 0.2-1.0 s "
                  "(Root.Delay) and turns, written from the guide; frame time, 800x600, frame limits off (anchor: "
                  "the same game in LOVE, a coroutine an actor resumed from love.update when its wait ends, "
                  "love.physics, love.graphics.draw a sprite, vsync off)", 0.8, [
                      ("1000 actors", "ms", frames("swarm", 1000, "player"), love(frames("swarm", 1000, "love"))),
                      ("5000 actors", "ms", frames("swarm", 5000, "player"), love(frames("swarm", 5000, "love"))),
                  ]),
        "swarmmemory": ("the swarm's resident memory an actor, between %d and 5000 actors (anchor: the same in LOVE)"
                        % MEMORY_BASE["swarm"], 1.5, [
                            ("5000 actors", "B", memory("swarm", 5000, "player"), love(memory("swarm", 5000, "love"))),
                        ]),
        "still": ("5000 visible actors of one 16x16 tile cloned from a template actor, no scripts, no physics; frame "
                  "time (anchor: 5000 holograms of the same image at the same places, the same player)", 1.2, [
                      ("5000 actors", "ms", frames("stillactors", 5000, "player"),
                       frames("stillholograms", 5000, "player")),
                  ]),
        "platform": ("a platformer: a tile patch of three ground images, a Box2D player actor moving through it and "
                     "the scene's camera following it from the player's Ticked handler; frame time (anchor: its LOVE "
                     "twin drawing the tiles in view with love.graphics.draw)", 0.8, [
                         ("40000 tiles", "ms", frames("platform", 40000, "player"),
                          love(frames("platform", 40000, "love"))),
                     ]),
        "shower": ("a hologram shower: one script in the scene's Opened handler makes holograms of one image, each "
                   "of its own tint and falling by its velocity, a hundredth of N a frame, and drops the oldest past "
                   "N; frame time, and resident memory a hologram between %d and 10000 (anchor: its LOVE twin, "
                   "love.graphics.setColor and draw a drop; the memory's anchor is the budget of 2 KB a hologram)"
                   % MEMORY_BASE["shower"], 0.8, [
                       ("10000 alive", "ms", frames("shower", 10000, "player"), love(frames("shower", 10000, "love"))),
                       ("memory a hologram", "B", memory("shower", 10000, "player"),
                        lambda: Measured((2048.0,), {}), 1.0),
                   ]),
        "labels": ("labels changing their text every frame: one script sets each label's text in a loop with "
                   "Root.Delay(Root.Time(0)); frame time (anchor: its LOVE twin, love.graphics.print a label)", 1.0, [
                       ("2000 labels", "ms", frames("labels", 2000, "player"), love(frames("labels", 2000, "love"))),
                       ("2000 labels, the twin drawing their shadows too", "ms", frames("labels", 2000, "player"),
                        love(frames("labelsshadowed", 2000, "love"))),
                   ]),
    }
