#!/usr/bin/env python3
"""The 2-D world's step beside a bare Box2D step and LOVE's world:update on the same scene.

N dynamic 1 m boxes (density 1, friction 0.2) in round(sqrt(1.25 N)) columns at a 1.2 m pitch with +-0.1 m of seeded
jitter, the lowest row 2 m above a static 200 x 1 m ground, gravity 9.81 m/s^2, 300 frames of exactly 1/60 s; the
mean milliseconds per step for N = 500 and 2000. Then the scene of scripts/bench's box2d row (0.2 m boxes in 50
columns, games.py): the world's step, bare Box2D at 8/8 iterations and at LOVE's 8/3, processor milliseconds per step
as the row measures them, and LOVE's world:update on the row's own program. LOVE runs only when `love` is installed.
Not a test.

Usage: box2d_bench.py <build folder>   (a release build with qen_bench_box2d built)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import games

LOVE_CONF = """function love.conf(t)
    t.window = false
    t.modules.window = false
    t.modules.graphics = false
    t.modules.audio = false
    t.modules.sound = false
end
"""

# The same layout as the C++ benchmark; LOVE's own generator gives other jitter, the same spread.
LOVE_MAIN = """function love.load(arguments)
    local count = tonumber(arguments[1])
    -- One LOVE unit is one metre, set before the world so that its gravity is not scaled either.
    love.physics.setMeter(1)
    local world = love.physics.newWorld(0, -9.81, true)
    local ground = love.physics.newBody(world, 0, 0, "static")
    love.physics.newFixture(ground, love.physics.newRectangleShape(200, 1), 0)
    local columns = math.floor(math.sqrt(1.25 * count) + 0.5)
    local random = love.math.newRandomGenerator(1234)
    for i = 0, count - 1 do
        local column, row = i % columns, math.floor(i / columns)
        local x = (column - (columns - 1) * 0.5) * 1.2 + random:random() * 0.2 - 0.1
        local y = 3 + row * 1.2 + random:random() * 0.2 - 0.1
        local body = love.physics.newBody(world, x, y, "dynamic")
        local fixture = love.physics.newFixture(body, love.physics.newRectangleShape(1, 1), 1)
        fixture:setFriction(0.2)
    end
    local total = 0
    for frame = 1, 300 do
        local start = love.timer.getTime()
        world:update(1 / 60)
        total = total + (love.timer.getTime() - start)
    end
    io.write(string.format("%.3f\\n", total * 1000 / 300))
    love.event.quit()
end
"""


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    program = os.path.join(build, "tests", "bench", "qen_bench_box2d")
    output = subprocess.run([program], capture_output=True, text=True, check=True).stdout
    rows = re.findall(r"^boxes (\d+) ours ([\d.]+) ms bare ([\d.]+) ms", output, re.M)
    scene_rows = re.findall(r"^row boxes (\d+) ours ([\d.]+) ms bare 8/8 ([\d.]+) ms bare 8/3 ([\d.]+) ms", output, re.M)
    love = shutil.which("love")
    with tempfile.TemporaryDirectory() as game:
        with open(os.path.join(game, "conf.lua"), "w") as f:
            f.write(LOVE_CONF)
        with open(os.path.join(game, "main.lua"), "w") as f:
            f.write(LOVE_MAIN)
        for count, ours, bare in rows:
            line = "N=%s  ours %s ms  bare Box2D 8/8 %s ms  ours/bare %.2f" % (count, ours, bare,
                                                                               float(ours) / float(bare))
            if love:
                done = subprocess.run([love, game, count], capture_output=True, text=True)
                text = done.stdout.strip().splitlines()
                if done.returncode == 0 and text:
                    line += "  LOVE %s ms  ours/LOVE %.2f" % (text[-1], float(ours) / float(text[-1]))
                else:
                    line += "  LOVE failed: " + done.stderr.strip()[-200:]
            else:
                line += "  LOVE missing"
            print(line)
        love_rows = {}
        if love:
            with open(os.path.join(game, "conf.lua"), "w") as f:
                f.write(games.LOVE_HEADLESS_CONF)
            with open(os.path.join(game, "main.lua"), "w") as f:
                f.write(games.love_box2d_main())
            done = subprocess.run([love, game], capture_output=True, text=True)
            love_rows = dict(re.findall(r"Box2D (\d+) ([\d.]+) ms", done.stdout))
        for count, ours, full, three in scene_rows:
            line = "row scene N=%s  ours %s ms  bare 8/8 %s ms  bare 8/3 %s ms  ours/bare 8/8 %.2f  8/8 / 8/3 %.2f" % (
                count, ours, full, three, float(ours) / float(full), float(full) / float(three))
            if count in love_rows:
                line += "  LOVE %s ms  ours/LOVE %.2f  bare 8/3 / LOVE %.2f" % (
                    love_rows[count], float(ours) / float(love_rows[count]), float(three) / float(love_rows[count]))
            else:
                line += "  LOVE missing"
            print(line)


if __name__ == "__main__":
    main()
