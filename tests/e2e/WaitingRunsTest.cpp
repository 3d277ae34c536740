// Paused runs through the real player: runs that wait cost a frame nothing and go on in the frame they are due, in the
// order they paused; a project function that fails after its pause ends as it would without one; a coroutine a pause
// holds is no other script's to resume; a script's own line hook lasts across its pauses; a timer's events run with
// their event node, chained once a tick; every handler of a storm of thousands of timer events goes on after its wait.
#include "TempFolder.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

std::string Function(
    const std::string& name, const std::string& code, const std::string& type = "", const std::string& arguments = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + (type.empty() ? "" : " Type=\"" + type + "\"")
        + ">" + arguments + "<Script Code=\"" + XmlAttribute(code) + "\"/></Children>";
}

std::string Argument(const std::string& name, const std::string& type)
{
    return "<Children NodeType=\"arg\" Name=\"" + name + "\" Type=\"" + type + "\"/>";
}

// A stored timer named Clock, not started, whose Ticked handler is the code, with more of its stored form (attributes,
// child elements); api holds members of the resource's own class (an override of Ticked).
std::string ClockResource(const std::string& ticked, const std::string& attributes = "",
    const std::string& children = "", const std::string& api = "")
{
    return "<Root.ObjectResource Name=\"Clock\" Type=\"Root.Timer\">"
        + (api.empty() ? std::string()
                       : "<API><Children NodeType=\"class\" GeneratedFlags=\"primary\" Type=\"Root.Timer\">" + api
                    + "</Children></API>")
        + "<Formats><Root.RFInternal/></Formats><Object><Root.Timer" + attributes + ">" + children
        + "<Event_Ticked Code=\"" + XmlAttribute(ticked) + "\"/></Root.Timer></Object></Root.ObjectResource>";
}

// The App plug-in keeps the run going until a script sets Done; its PluginDone counts the frames in the global Frames
// and sums their times in Sum.
QenResult RunProject(const std::string& resources, const std::string& functions, int timeoutSeconds = 60)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><Resources>"
        + resources + "</Resources><API NodeType=\"namespace\">" + functions
        + Function("PluginDone",
            "return (function() local frames = (rawget(_G, 'Frames') or 0) + 1; rawset(_G, 'Frames', frames); "
            "rawset(_G, 'Sum', (rawget(_G, 'Sum') or 0) + Root.SystemInfo.TickInterval); "
            "return rawget(_G, 'Done') == 1 or frames > 100000 end)()",
            "bool")
        + "</API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    options.timeoutSeconds = timeoutSeconds;
    return RunQen(options);
}

const std::string kFinish = "\nrawset(_G, 'Done', 1)";

// What lua5.3 prints for the script run as a coroutine whose pauses are its yields: Root.Delay is coroutine.yield and
// Root.Time gives its seconds back, both C functions, as the player's are. The stand-ins share the script's first line,
// so that its lines keep their numbers.
std::string RunLuaYielding(const std::string& script)
{
    const TempFolder folder;
    const std::filesystem::path file = folder.File("script.lua");
    {
        std::ofstream out(file);
        out << "Root = { Delay = coroutine.yield, Time = tonumber } rawset = function() end "
               "local co = coroutine.create(function() "
            << script << "\nend) while coroutine.status(co) ~= 'dead' do assert(coroutine.resume(co)) end\n";
    }
    return RunCommand("lua5.3 " + file.string());
}

// The last figure the log gives after the text, or -1.
long Figure(const std::string& log, const std::string& before)
{
    const size_t at = log.rfind(before);
    return at == std::string::npos ? -1 : std::stol(log.substr(at + before.size()));
}

} // namespace

// 10,000 runs waiting in Root.Delay(1.0) while the start script counts the frames of its own 0.5 s delay: the frames
// come as often as with no run waiting, and every run goes on in the first frame at which the frame times since its
// call add up to its delay, all in the same frame.
TEST(WaitingRuns, ManyWaitingRunsCostAFrameNothingAndGoOnInTheFrameTheyAreDue)
{
    const std::string waiter = "local base = rawget(_G, 'Sum') + Root.SystemInfo.TickInterval\n"
                               "Root.Delay(Root.Time(1.0))\n"
                               "local step = Root.SystemInfo.TickInterval\n"
                               "local elapsed = rawget(_G, 'Sum') + step - base\n"
                               "if elapsed < 1.0 - 1e-6 or elapsed - step > 1.0 + 1e-6 then\n"
                               "  rawset(_G, 'Off', (rawget(_G, 'Off') or 0) + 1)\n"
                               "end\n"
                               "local frames = rawget(_G, 'WakeFrames') or {}\n"
                               "rawset(_G, 'WakeFrames', frames)\n"
                               "frames[rawget(_G, 'Frames')] = true\n"
                               "rawset(_G, 'Woke', (rawget(_G, 'Woke') or 0) + 1)";
    auto run = [&](int waiting) {
        const std::string start = "rawset(_G, 'Sum', rawget(_G, 'Sum') or 0)\nfor i = 1, " + std::to_string(waiting)
            + " do Clock:Ticked() end\nRoot.Delay(Root.Time(0.05))\nlocal before = rawget(_G, 'Frames')\n"
              "Root.Delay(Root.Time(0.5))\n"
            + Say("'counted ' .. (rawget(_G, 'Frames') - before)") + "\nlocal woke = rawget(_G, 'Woke') or 0\n"
            + "while woke < " + std::to_string(waiting)
            + " do\n  Root.Delay(Root.Time(0.05))\n  woke = rawget(_G, 'Woke') or 0\nend\n"
              "local frames = 0\nfor _ in pairs(rawget(_G, 'WakeFrames') or {}) do frames = frames + 1 end\n"
            + Say("'woke ' .. woke .. ' in ' .. frames .. ' frames, ' .. (rawget(_G, 'Off') or 0) .. ' off'") + kFinish;
        return RunProject(ClockResource(waiter), Function("Start", start), 180);
    };
    const QenResult alone = run(0);
    const QenResult crowded = run(10000);
    for (const QenResult* result : { &alone, &crowded }) {
        EXPECT_EQ(result->exitCode, 0) << result->log.substr(0, 4000);
        EXPECT_EQ(result->log.find("[Error]"), std::string::npos) << result->log.substr(0, 4000);
    }
    EXPECT_NE(alone.log.find("App [Info] woke 0 in 0 frames, 0 off"), std::string::npos) << alone.log;
    EXPECT_NE(crowded.log.find("App [Info] woke 10000 in 1 frames, 0 off"), std::string::npos) << crowded.log;
    const long without = Figure(alone.log, "App [Info] counted ");
    const long with = Figure(crowded.log, "App [Info] counted ");
    ASSERT_GT(without, 0) << alone.log;
    // A frame that looked at every waiting run took 6 s with 10,000 of them: the delay saw two frames, not hundreds.
    EXPECT_GT(with * 3, without) << "frames of the 0.5 s delay with 10,000 runs waiting: " << with << ", with none "
                                 << without;
}

// Runs that wake in one frame go on in the order they last paused: a run that pauses again, and a run started while
// another goes on, take their places after those kept before them.
TEST(WaitingRuns, RunsThatWakeTogetherGoOnInTheOrderTheyPaused)
{
    const std::string stepper = "local id = (rawget(_G, 'Ids') or 0) + 1\nrawset(_G, 'Ids', id)\n"
                                "for step = 1, 3 do\n  Root.Delay(Root.Time(0))\n"
                                "  rawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' ' .. id .. ':' .. step)\n"
                                "  if id == 3 and step == 1 then Clock:Ticked() end\nend";
    // The start script raises the events while it goes on (its first touch of Clock waits for the resource), so the
    // steppers stand before it.
    const std::string start = "for i = 1, 5 do Clock:Ticked() end\nRoot.Delay(Root.Time(0.1))\n"
                              "rawset(_G, 'Seen', rawget(_G, 'Seen') .. ' |')\n"
                              "for i = 1, 3 do Clock:Ticked() end\n"
                              "for i = 1, 3 do\n  Root.Delay(Root.Time(0))\n"
                              "  rawset(_G, 'Seen', rawget(_G, 'Seen') .. ' S')\nend\n"
        + Say("'seen' .. rawget(_G, 'Seen')") + kFinish;
    QenResult result = RunProject(ClockResource(stepper), Function("Start", start));
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] seen 1:1 2:1 3:1 4:1 5:1 1:2 2:2 6:1 3:2 4:2 5:2 1:3 2:3 6:2 3:3 4:3 5:3"
                              " 6:3 | 7:1 8:1 9:1 S 7:2 8:2 9:2 S 7:3 8:3 9:3 S\n"),
        std::string::npos)
        << result.log;
}

// Runs whose waits of other lengths (none among them) all end in one long frame go on in the order they paused, not
// in the order their waits end: the frame that raised them stays busy past the longest wait.
TEST(WaitingRuns, RunsWhoseWaitsOfOtherLengthsEndInOneFrameGoOnInTheOrderTheyPaused)
{
    const std::string waiter = "local id = (rawget(_G, 'Ids') or 0) + 1\nrawset(_G, 'Ids', id)\n"
                               "local delays = { 0.05, 0.01, 0.04, 0, 0.02, 0.01, 0.03, 0, 0.05, 0.01 }\n"
                               "Root.Delay(Root.Time(delays[id]))\n"
                               "rawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' ' .. id)\n"
                               "local frames = rawget(_G, 'WakeFrames') or {}\n"
                               "rawset(_G, 'WakeFrames', frames)\n"
                               "frames[rawget(_G, 'Frames')] = true";
    const std::string start
        = "for i = 1, 10 do Clock:Ticked() end\n"
          "local since = os.clock()\nwhile os.clock() - since < 0.25 do end\n"
          "Root.Delay(Root.Time(0.3))\n"
          "local frames = 0\nfor _ in pairs(rawget(_G, 'WakeFrames') or {}) do frames = frames + 1 end\n"
        + Say("'seen' .. rawget(_G, 'Seen') .. ' in ' .. frames .. ' frames'") + kFinish;
    QenResult result = RunProject(ClockResource(waiter), Function("Start", start));
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] seen 1 2 3 4 5 6 7 8 9 10 in 1 frames\n"), std::string::npos) << result.log;
}

// A project function that fails after a pause ends as one that failed without it, wherever its caller stands: under
// pcall, as a statement, in an expression and inside coroutine.wrap the caller goes on with what the call gave, and
// the function's error is logged once for each call, each followed by the value the typed function lacks.
TEST(WaitingRuns, AFunctionThatFailsAfterAPauseEndsAsOneThatFailsWithout)
{
    const std::string caller = "print('before')\nprint('pcall', pcall(App.B, 2))\nprint('after pcall')\n"
                               "App.B(3)\nprint('after statement')\n"
                               "local ok, value = pcall(function() return (App.B(4) or 0) + 1 end)\n"
                               "print('expression', ok, value)\nlocal v = App.B(5)\nprint('local', v)\n"
                               "local w = coroutine.wrap(function(n) local r = App.B(n) return 'wrapped ' .. "
                               "tostring(r) end)\nprint(w(6))\nprint('end')"
        + kFinish;
    auto run = [&](const std::string& pause) {
        return RunProject("",
            Function("Start", caller)
                + Function("B", pause + "local z = nil\nreturn z + N", "int", Argument("N", "int")));
    };
    const QenResult plain = run("");
    const QenResult paused = run("Root.Delay(Root.Time(0.05))\n");
    const std::string expected
        = "before\npcall\ttrue\nafter pcall\nafter statement\nexpression\ttrue\t1\nlocal\tnil\nwrapped nil\nend\n";
    EXPECT_EQ(plain.out, expected) << plain.log;
    EXPECT_EQ(paused.out, expected) << paused.log;
    // Each failure is its Lua error and the value the typed function lacks.
    const std::string error = "[Error] Lua error: App.B:";
    for (const QenResult* result : { &plain, &paused }) {
        EXPECT_EQ(Count(result->log, error), 5u) << result->log;
        EXPECT_EQ(Count(result->log, "[Error] Function expected a return value: App.B"), 5u) << result->log;
        EXPECT_EQ(Count(result->log, "[Error]"), 10u) << result->log;
    }
}

// A coroutine that waits in a Root.Delay inside it is held by that pause: another script sees it "normal" and cannot
// resume it, and the wait goes on to its end.
TEST(WaitingRuns, ACoroutineAPauseHoldsIsNoOtherScriptsToResume)
{
    const std::string holder = "local co = coroutine.create(function()\n"
                               "  local before = rawget(_G, 'Sum') + Root.SystemInfo.TickInterval\n"
                               "  Root.Delay(Root.Time(0.2))\n"
                               "  rawset(_G, 'Slept', rawget(_G, 'Sum') + Root.SystemInfo.TickInterval - before)\n"
                               "  return 'woke'\nend)\n"
                               "rawset(_G, 'Held', co)\nlocal ok, value = coroutine.resume(co)\n"
                               "rawset(_G, 'Own', tostring(ok) .. ' ' .. tostring(value))";
    const std::string start = "rawset(_G, 'Sum', 0)\nClock:Ticked()\nRoot.Delay(Root.Time(0.03))\n"
                              "local co = rawget(_G, 'Held')\n"
        + Say("'status ' .. coroutine.status(co)") + "\nlocal ok, message = coroutine.resume(co)\n"
        + Say("'resume ' .. tostring(ok) .. ' ' .. message")
        + "\nlocal wrapped = coroutine.wrap(function() return coroutine.resume(co) end)\n"
        + Say("'in a coroutine ' .. tostring(select(2, wrapped()))")
        + "\nwhile not rawget(_G, 'Own') do Root.Delay(Root.Time(0.02)) end\n"
        + Say("'own ' .. rawget(_G, 'Own') .. ' ' .. coroutine.status(co)")
        + "\nif rawget(_G, 'Slept') >= 0.2 - 1e-6 then " + Say("'waited in full'") + " end" + kFinish;
    QenResult result = RunProject(ClockResource(holder), Function("Start", start));
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] status normal", "App [Info] resume false cannot resume non-suspended coroutine",
                      "App [Info] in a coroutine cannot resume non-suspended coroutine",
                      "App [Info] own true woke dead", "App [Info] waited in full" }),
        "")
        << result.log;
}

// Two coroutines held by pauses at once, whose waits end one after the other: each stays no other script's to resume
// until its own wait ends, after which it goes on as a plain suspended coroutine, also resumed from another script;
// coroutines made and resumed meanwhile, and one resumed across the pauses of its run, answer as Lua's do.
TEST(WaitingRuns, CoroutinesHeldByPausesAtOnceAreReleasedEachWithItsOwnWait)
{
    const std::string holder = "local n = (rawget(_G, 'N') or 0) + 1\nrawset(_G, 'N', n)\n"
                               "local wait = n == 1 and 0.4 or 0.1\n"
                               "local co = coroutine.create(function(x)\n"
                               "  Root.Delay(Root.Time(wait))\n"
                               "  local y = coroutine.yield(x + 1)\n"
                               "  return y * 2\nend)\n"
                               "rawset(_G, 'Held' .. n, co)\nlocal ok, value = coroutine.resume(co, 10 * n)\n"
                               "rawset(_G, 'Own' .. n, tostring(ok) .. ' ' .. tostring(value))";
    const std::string start = "rawset(_G, 'Sum', 0)\nClock:Ticked()\nClock:Ticked()\nRoot.Delay(Root.Time(0.03))\n"
                              "local a = rawget(_G, 'Held1')\nlocal b = rawget(_G, 'Held2')\n"
        + Say("'status ' .. coroutine.status(a) .. ' ' .. coroutine.status(b)") + "\n"
        + Say("'resume a ' .. tostring(coroutine.resume(a))") + "\n"
        + Say("'resume b ' .. tostring(coroutine.resume(b))")
        + "\nwhile not rawget(_G, 'Own2') do Root.Delay(Root.Time(0.02)) end\n"
        + Say("'own2 ' .. rawget(_G, 'Own2') .. ' ' .. coroutine.status(b) .. ' ' .. coroutine.status(a)") + "\n"
        + Say("'resume a ' .. tostring(coroutine.resume(a))") + "\nlocal ok, v = coroutine.resume(b, 4)\n"
        + Say("'resume b ' .. tostring(ok) .. ' ' .. tostring(v) .. ' ' .. coroutine.status(b)")
        + "\nlocal w = coroutine.wrap(function(p) local q = coroutine.yield(p + 1) return q + 1 end)\n"
        + Say("'wrap ' .. w(1) .. ' ' .. w(5)")
        + "\nlocal g = coroutine.create(function() for i = 1, 3 do coroutine.yield(i) end return 'end' end)\n"
          "local seen = {}\n"
          "for i = 1, 4 do local _, x = coroutine.resume(g) seen[#seen + 1] = tostring(x) Root.Delay(Root.Time(0)) "
          "end\n"
        + Say("'gen ' .. table.concat(seen, ' ') .. ' ' .. coroutine.status(g)")
        + "\nwhile not rawget(_G, 'Own1') do Root.Delay(Root.Time(0.02)) end\n"
        + Say("'own1 ' .. rawget(_G, 'Own1') .. ' ' .. coroutine.status(a)") + "\nok, v = coroutine.resume(a, 7)\n"
        + Say("'resume a ' .. tostring(ok) .. ' ' .. tostring(v) .. ' ' .. coroutine.status(a)") + kFinish;
    QenResult result = RunProject(ClockResource(holder), Function("Start", start));
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] status normal normal", "App [Info] resume a false", "App [Info] resume b false",
                      "App [Info] own2 true 21 suspended normal", "App [Info] resume a false",
                      "App [Info] resume b true 8 dead", "App [Info] wrap 2 6", "App [Info] gen 1 2 3 end dead",
                      "App [Info] own1 true 11 suspended", "App [Info] resume a true 14 dead" }),
        "")
        << result.log;
}

// A line hook the script sets sees the lines lua5.3's sees when the pauses are the yields of a coroutine, across
// delays of a frame and of several, and debug.gethook answers as lua5.3's.
TEST(WaitingRuns, AScriptsOwnLineHookLastsAcrossItsPauses)
{
    const std::string script = "local lines = {}\nprint(debug.gethook())\n"
                               "debug.sethook(function(event, line) lines[#lines + 1] = line end, 'l')\n"
                               "local a = 1\nRoot.Delay(Root.Time(0.03))\nlocal b = 2\nfor i = 1, 2 do\n"
                               "  Root.Delay(Root.Time(0))\nend\nlocal f = function() return 3 end\nf()\n"
                               "print(debug.gethook() ~= nil, select(2, debug.gethook()))\ndebug.sethook()\n"
                               "print(table.concat(lines, ' '))\nprint(debug.gethook())\n"
                               "debug.sethook(print, 'cr', 5)\nlocal h, m, c = debug.gethook()\n"
                               "debug.sethook(print, '')\nprint(h == print, m, c, debug.gethook())\ndebug.sethook()";
    const std::string expected = RunLuaYielding(script);
    ASSERT_NE(expected.find("5 6"), std::string::npos) << expected;
    QenResult result = RunProject("", Function("Start", script + kFinish));
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// Where Lua cannot suspend the script, a pause fails as a yield there does in lua5.3: a sort's comparison fails with
// Lua's message, and an xpcall handler that pauses runs again for that failure until xpcall gives up.
TEST(WaitingRuns, APauseWhereLuaCannotYieldFailsAsAYieldThere)
{
    const std::string script
        = "local function clean(m) return (tostring(m):gsub('^[^:]*:%d+: ', '')) end\n"
          "local ok, m = pcall(table.sort, { 3, 2, 1 }, function(a, b) Root.Delay(Root.Time(0)) return a < b end)\n"
          "print(ok, clean(m))\nlocal runs = 0\n"
          "print(xpcall(function() error('x') end, function(m) runs = runs + 1 Root.Delay(Root.Time(0)) return m "
          "end))\n"
          "print(runs > 1)";
    const std::string expected = RunLuaYielding(script);
    ASSERT_NE(expected.find("error in error handling"), std::string::npos) << expected;
    QenResult result = RunProject("", Function("Start", script + kFinish));
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A timer's events run with the timer's event node: an error in the handler names the event, the script of the node
// Root.Timer.Ticked runs once a tick after the handler, and so does the resource class's override of Ticked, also
// when the handler waits.
TEST(WaitingRuns, ATimersEventsRunWithTheirEventNodeChainedOnceATick)
{
    const std::string override = "<Children NodeType=\"event\" Name=\"Ticked\" Flags=\"override\" "
                                 "GeneratedFlags=\"user\"><Script Code=\""
        + XmlAttribute("rawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' override ' .. this.Ticks)")
        + "\"/></Children>";
    const std::string start = "local node = Root.APINode.FindURI('Root.Timer.Ticked')\nlocal script = Root.Script()\n"
                              "script.Code = \"rawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' node ' .. "
                              "this.Ticks)\"\nnode.Script = script\nClock.Started = 1\n"
                              "while Clock.Ticks < 3 do Root.Delay(Root.Time(0.02)) end\n"
                              "Root.Delay(Root.Time(0.2))\n"
        + Say("'seen' .. rawget(_G, 'Seen') .. ' with ' .. Clock.Ticks .. ' ticks'") + kFinish;
    struct Case {
        const char* name;
        std::string handler;
        const char* seen;
    };
    const Case cases[] = {
        { "a handler that fails",
            "rawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' own ' .. this.Ticks)\nlocal x = nil\nlocal y = x.field",
            "seen own 1 node 1 override 1 own 2 node 2 override 2 own 3 node 3 override 3 with 3 ticks" },
        { "a handler that waits",
            "local tick = this.Ticks\nRoot.Delay(Root.Time(0.15))\n"
            "rawset(_G, 'Seen', (rawget(_G, 'Seen') or '') .. ' own ' .. tick)",
            "seen own 1 node 3 override 3 own 2 node 3 override 3 own 3 node 3 override 3 with 3 ticks" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QenResult result
            = RunProject(ClockResource(c.handler, " Limit=\"3\"", "<Interval Value=\"20000000\"/>", override),
                Function("Start", start));
        EXPECT_NE(result.log.find(std::string("App [Info] ") + c.seen), std::string::npos) << result.log;
        const size_t errors = Count(result.log, "[Error]");
        if (std::string(c.name) == "a handler that fails") {
            EXPECT_EQ(Count(result.log, "[Error] Lua error: Root.Timer.Ticked:3: attempt to index a nil value"), 3u)
                << result.log;
            EXPECT_EQ(errors, 3u) << result.log;
        } else {
            EXPECT_EQ(errors, 0u) << result.log;
        }
    }
}

// The event storm: thousands of timer clones raise Ticked at the same game ticks, and each handler counts, waits and
// counts again. Every handler goes on after its wait, and the events counted are the ticks the timers made, whether
// 2,000 or 20,000 handlers wait at once.
TEST(WaitingRuns, EveryHandlerOfAStormOfTimerEventsGoesOnAfterItsWait)
{
    const std::string handler = "rawset(_G, 'Began', rawget(_G, 'Began') + 1)\nRoot.Delay(Root.Time(0.01))\n"
                                "rawset(_G, 'Ended', rawget(_G, 'Ended') + 1)";
    for (const int count : { 2000, 20000 }) {
        SCOPED_TRACE(count);
        const std::string n = std::to_string(count);
        const std::string start = "rawset(_G, 'Began', 0) rawset(_G, 'Ended', 0)\nlocal clocks = {}\nfor i = 1, " + n
            + " do\n  local c = Clock:_Clone()\n  c.Interval = Root.Time(0.000001)\n  c.Limit = 3\n  clocks[i] = c\n"
              "end\nfor i = 1, "
            + n
            + " do clocks[i].Started = 1 end\nlocal waits = 0\n"
              "while rawget(_G, 'Ended') < 3 * "
            + n
            + " and waits < 3000 do Root.Delay(Root.Time(0.01)) waits = waits + 1 end\n"
              "local ticks = 0\nfor i = 1, "
            + n + " do ticks = ticks + clocks[i].Ticks end\n"
            + Say("'storm began ' .. rawget(_G, 'Began') .. ' ended ' .. rawget(_G, 'Ended') .. ' ticks ' .. ticks")
            + kFinish;
        const QenResult result = RunProject(ClockResource(handler), Function("Start", start), 300);
        const std::string all = std::to_string(3 * count);
        EXPECT_NE(
            result.log.find("App [Info] storm began " + all + " ended " + all + " ticks " + all), std::string::npos)
            << result.log.substr(result.log.size() > 4000 ? result.log.size() - 4000 : 0);
        EXPECT_EQ(Count(result.log, "[Error]"), 0u) << result.log.substr(0, 4000);
        EXPECT_EQ(result.exitCode, 0);
    }
}

// A chain of project functions past the 80-call limit fails with one "stack overflow" error whether or not a call of
// it paused (at every level, at one, at none): the outermost caller's pcall catches it and the run goes on.
TEST(WaitingRuns, AChainPastTheCallLimitFailsTheSameWayWhetherOrNotItPaused)
{
    const std::string n = Argument("n", "int");
    const std::string functions = Function("N", "if n <= 0 then return 0 end return App.N(n - 1) + 1", "int", n)
        + Function("R", "Root.Delay(Root.Time(0)) if n <= 0 then return 0 end return App.R(n - 1) + 1", "int", n)
        + Function("S",
            "if n == 40 then Root.Delay(Root.Time(0)) end if n <= 0 then return 0 end return App.S(n - 1) + 1", "int",
            n)
        + Function("Start",
            "for _, call in ipairs({ { 'N', 79 }, { 'N', 78 }, { 'R', 78 }, { 'R', 79 }, { 'R', 85 }, { 'S', 85 } }) "
            "do\n"
            "  print(call[1] .. '(' .. call[2] .. ')', pcall(App[call[1]], call[2]))\nend\nprint('after')"
                + kFinish);
    const QenResult result = RunProject("", functions);
    EXPECT_EQ(result.out,
        "N(79)\tfalse\tstack overflow\nN(78)\ttrue\t78\nR(78)\ttrue\t78\nR(79)\tfalse\tstack overflow\n"
        "R(85)\tfalse\tstack overflow\nS(85)\tfalse\tstack overflow\nafter\n")
        << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 4u) << result.log;
    for (const char* name : { "N", "R", "R", "S" })
        EXPECT_NE(
            result.log.find(std::string("[Error] Lua error: App.") + name + ":1: stack overflow"), std::string::npos)
            << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
}

// A typed function that fails ends like one that returned nothing, with or without a pause before the failure: its
// Lua error, then "Function expected a return value: "; an untyped one logs its error alone.
TEST(WaitingRuns, ATypedFunctionThatFailsLacksItsValue)
{
    const std::string functions = Function("T", "local x = nil\nreturn x.y", "int")
        + Function("TP", "Root.Delay(Root.Time(0))\nlocal x = nil\nreturn x.y", "int")
        + Function("U", "local x = nil\nreturn x.y")
        + Function(
            "Start", "print('T', App.T())\nprint('TP', App.TP())\nprint('U', App.U())\nprint('after')" + kFinish);
    const QenResult result = RunProject("", functions);
    EXPECT_EQ(result.out, "T\nTP\nU\nafter\n") << result.log;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "[Error] Lua error: App.T:2: attempt to index a nil value (local 'x')",
                      "[Error] Function expected a return value: App.T",
                      "[Error] Lua error: App.TP:3: attempt to index a nil value (local 'x')",
                      "[Error] Function expected a return value: App.TP",
                      "[Error] Lua error: App.U:2: attempt to index a nil value (local 'x')" }),
        "")
        << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 5u) << result.log;
}

// Without a window, a property's getter script that pauses is waited for: its caller gets the value it returns.
TEST(WaitingRuns, APausingGetterIsWaitedForWithoutAWindow)
{
    const std::string property = "<Children NodeType=\"property\" Name=\"W\" Type=\"int\" Flags=\"scripted\" "
                                 "GeneratedFlags=\"user\"><GetterScript Code=\""
        + XmlAttribute("Root.Delay(Root.Time(0.02))\nreturn 7") + "\"/></Children>";
    const QenResult result = RunProject("", property + Function("Start", "print('W', App.W, App.W + 1)" + kFinish));
    EXPECT_EQ(result.out, "W\t7\t8\n") << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 0u) << result.log;
}
