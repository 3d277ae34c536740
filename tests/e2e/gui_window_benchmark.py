#!/usr/bin/env python3
"""Start to first window mapped: the player on the Demo window project against LOVE 11.4's load-quit game.

Not a test: run it by hand from a release build on a display (for example the test Xvfb), with xdotool, and love
when it is installed:
    DISPLAY=:99 tests/e2e/gui_window_benchmark.py build/rel/qen [runs]
The player's time is spawn -> its "Demo" window is viewable. LOVE's game creates its window in its boot and quits in
love.load, so no frame is drawn; its time is spawn -> window viewable when the poll sees it, and spawn -> exit,
which bounds it from above, otherwise.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

PROJECT = """<Root Name="Demo"><Resources><GUI.WindowResource Name="Main" Type="GUI.Window">
<Formats><Root.RFInternal/></Formats><Object><GUI.Window Name="Main" Caption="Demo"><Size X="320" Y="200"/><Children>
<GUI.Container Name="Column" ContainerStyle="Vertical" Alignment="ExpandH,ExpandV"><Children>
<GUI.Label Name="Banner" Text="Red" Alignment="ExpandH"><Size X="300" Y="50"/>
<BackgroundColor Red="255" Green="0" Blue="0" Alpha="255"/></GUI.Label>
<GUI.Button Name="Quit" Text="Quit" Alignment="ExpandH"><Size X="300" Y="40"/></GUI.Button>
</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource></Resources>
<Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>
<Plugins Plugin="GUI"><Config><GUI.Config StartingWindow="Main"/></Config></Plugins></Root>
"""

LOVE_CONF = """function love.conf(t)
    t.window.title = "LoveBench"
    t.window.width = 320
    t.window.height = 200
end
"""
LOVE_MAIN = "function love.load() love.event.quit() end\n"


def window_viewable(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                           capture_output=True, text=True)
    return found.returncode == 0 and found.stdout.strip() != ""


def time_to_window(command, cwd, title, env, timeout=30.0):
    """Seconds from spawn to a viewable window of that title (None if never seen) and to the process's end."""
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = None
    while time.monotonic() - start < timeout:
        if window_viewable(title):
            mapped = time.monotonic() - start
            break
        if process.poll() is not None:
            break
        time.sleep(0.002)
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return mapped, time.monotonic() - start


def main():
    if len(sys.argv) < 2 or not os.environ.get("DISPLAY"):
        sys.exit(__doc__)
    qen = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    work = tempfile.mkdtemp(prefix="qen-window-bench-")
    try:
        project = os.path.join(work, "project")
        run = os.path.join(work, "run")
        os.makedirs(project)
        os.makedirs(run)
        with open(os.path.join(project, "project.xml"), "w") as file:
            file.write(PROJECT)
        subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "qenpack.py"), project, "-o",
                        os.path.join(run, "app.qen")], check=True, stdout=subprocess.DEVNULL)
        answers = os.path.join(work, "answers")
        open(answers, "w").close()
        env = dict(os.environ, QEN_DIALOG_ANSWERS=answers)

        player = []
        for _ in range(runs):
            mapped, _ = time_to_window([qen], run, "Demo", env)
            if mapped is not None:
                player.append(mapped)
        print("qen  start -> window mapped: median %.1f ms, min %.1f ms (%d of %d runs)" % (
            statistics.median(player) * 1000, min(player) * 1000, len(player), runs) if player else
            "qen: the window never showed")

        love = shutil.which("love")
        if not love:
            print("love is not installed: no comparison")
            return
        game = os.path.join(work, "game")
        os.makedirs(game)
        with open(os.path.join(game, "conf.lua"), "w") as file:
            file.write(LOVE_CONF)
        with open(os.path.join(game, "main.lua"), "w") as file:
            file.write(LOVE_MAIN)
        seen, ended = [], []
        for _ in range(runs):
            mapped, total = time_to_window([love, game], work, "LoveBench", env)
            ended.append(total)
            if mapped is not None:
                seen.append(mapped)
        print("love start -> exit (window created, no frame): median %.1f ms, min %.1f ms" % (
            statistics.median(ended) * 1000, min(ended) * 1000))
        if seen:
            print("love start -> window mapped: median %.1f ms (seen in %d of %d runs)" % (
                statistics.median(seen) * 1000, len(seen), runs))
        if player:
            reference = statistics.median(seen) if seen else statistics.median(ended)
            print("ratio qen / love: %.2f (target <= 1.0)" % (statistics.median(player) / reference))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
