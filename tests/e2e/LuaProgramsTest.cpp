// Lua as Lua programmers write it, run by the player: scripts that lua5.3 runs print the same lines through qen, a
// pause inside a for loop goes on where it stood, locals named like globals give them back, and a runaway recursion
// is one error.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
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

// The App plug-in keeps the run going until a script sets Done, or for at most a few hundred frames; it counts the
// frames in the global Frames.
QenResult RunProject(const std::string& functions)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><Resources/><API NodeType=\"namespace\">"
        + functions
        + Function("PluginDone",
            "return (function() local frames = (rawget(_G, 'Frames') or 0) + 1; rawset(_G, 'Frames', frames); "
            "return rawget(_G, 'Done') == 1 or frames > 400 end)()",
            "bool")
        + "</API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return RunQen(options);
}

const std::string kFinish = "\nrawset(_G, 'Done', 1)";

// A folder of the test's own, removed with it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        static std::atomic<int> next { 0 };
        m_path = std::filesystem::temp_directory_path()
            / ("qen-lua-programs-" + std::to_string(getpid()) + "-" + std::to_string(next++));
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// What lua5.3 prints for the script, with Root.Delay doing nothing.
std::string RunLua(const std::string& script)
{
    TemporaryFolder folder;
    const std::filesystem::path file = folder.Path() / "script.lua";
    {
        std::ofstream out(file);
        out << "Root = { Delay = function() end, Time = function(seconds) return seconds end }\n" << script << "\n";
    }
    return RunCommand("lua5.3 " + file.string());
}

std::string LibrarySource(const std::string& name)
{
    return ReadFileBytes("/usr/share/lua/5.3/" + name + ".lua");
}

// The module's text without its closing return, so that calls can follow it.
std::string WithoutReturn(std::string text)
{
    const size_t last = text.rfind("\nreturn ");
    if (last != std::string::npos)
        text.resize(last + 1);
    return text;
}

struct OracleCase {
    const char* name;
    std::string script;
};

// Every construct of Lua over several lines and on one line, as a project's script writes it.
const char* const kConstructs = R"LUA(local out = {}
local function say(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  print(table.concat(parts, ' '))
end
-- numeric and generic for, nested, with break and goto continue
for i = 1, 3 do
  for j = 1, 3 do
    if j == 2 then goto continue end
    if i == 3 then break end
    say('pair', i, j)
    ::continue::
  end
end
local keys = {}
for k, v in pairs({ a = 1, b = 2, c = 3 }) do keys[#keys + 1] = k .. '=' .. v end
table.sort(keys)
say(table.concat(keys, ','))
for i = 10, 1, -4 do say('down', i) end
-- closures made in a loop see their own iteration
local fs = {}
for i = 1, 3 do
  fs[i] = function() return i * 10 end
end
say(fs[1](), fs[2](), fs[3]())
-- varargs, methods and metatables
local function count(...) return select('#', ...), ... end
say(count(1, nil, 3))
local Account = {}
Account.__index = Account
function Account.new(balance)
  return setmetatable({ balance = balance }, Account)
end
function Account:deposit(amount)
  self.balance = self.balance + amount
  return self
end
local vector = setmetatable({ x = 1, y = 2 }, {
  __add = function(a, b) return a.x + b.x + a.y + b.y end,
  __tostring = function(v) return '(' .. v.x .. ', ' .. v.y .. ')' end,
})
say(Account.new(5):deposit(10):deposit(1).balance, vector + vector, tostring(vector))
-- tables, calls and expressions over several lines
local config = {
  name = "demo",
  sizes = { 1, 2,
    3 },
  [ "key" .. 1 ] = true,
}
local total = config.sizes[1]
  + config.sizes[2] *
  config.sizes[3]
say(config.name, #config.sizes, config.key1, total, string.format("%d-%s",
  7,
  "x"))
-- long strings and comments, and text that holds keywords
local long = [==[
line one
end ]] for]==]
--[[ for i = 1, 10 do
  this never runs
end ]]
local s = "end" -- do
say(#long, s, 'if then end')
-- do blocks with their own locals, and a local that reads the outer value
local x = 1
do
  local x = x + 1
  say('inner', x)
end
local y = x
local x = x + 10
say('outer', y, x)
-- one-line blocks and code after then, do, else, repeat and end
local n = 0
if n == 0 then n = n + 1 end
if n == 5 then say('no') elseif n == 1 then say('elseif') else say('else') end
while n < 3 do n = n + 1 end
repeat n = n + 1 until n >= 5
say('n', n)
local m = 0
repeat m = m + 1
until m >= 3
if m == 3 then -- a comment after then
  say('then branch') end
while m < 6 do -- a comment after do
  m = m + 1
end
say('m', m)
-- rows of if, while and repeat
local k = 0
while k < 4 do
  k = k + 1
  if k == 2 then
    say('k two')
  elseif k == 3 then
    say('k three')
  else
    say('k', k)
  end
end
repeat
  k = k - 1
until k <= 1
say('k', k)
-- an untaken branch keeps the loop and the function it holds
if false then
  for i = 1, 2 do
    say('wrong path')
  end
  local function never()
    say('never')
  end
  say('wrong path too')
end
say('after if')
-- recursion, string methods and integer division
local function fib(v) if v < 2 then return v end return fib(v - 1) + fib(v - 2) end
say(fib(15), ('abc'):upper(), 7 // 2, 7 / 2, 2^10, math.type(3), math.type(3.0))
local ok, err = pcall(function() error({ code = 5 }) end)
say(ok, type(err), err.code)
local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
say(co(1), co(5))
-- the script's own code runs on the main thread, and a coroutine sees itself
local main, isMain = coroutine.running()
say(type(main), isMain, coroutine.isyieldable(), coroutine.status(main))
for i = 1, 1 do
  local here, hereMain = coroutine.running()
  say('loop', here == main, hereMain, coroutine.isyieldable(), coroutine.status(here))
end
local inner = coroutine.wrap(function()
  local me, meMain = coroutine.running()
  say('inner', me == main, meMain, coroutine.isyieldable(), coroutine.status(me), coroutine.status(main))
end)
inner()
say(pcall(coroutine.yield, 1))
)LUA";

// Loops kept as rows that go round many times in one frame, with locals declared in the body, a pause on a few
// passes, and tests whose names stop holding integers.
const char* const kRowLoops = R"LUA(local n = 0
local seen = ''
while n < 40 do
  local m, z = n + 1
  n = m
  if n % 17 == 0 then
    Root.Delay(Root.Time(0))
  end
  local z = z or n % 10
  seen = seen .. z
end
print(n, #seen, seen)
local f = 0
while f ~= 6 do
  f = f + 1
  f = f == 3 and 3.5 or f
  f = f == 4.5 and 5.0 or f
end
print(f, math.type(f))
local count = 0
repeat
  count = count + 1
  local twice = count * 2
until twice >= 30
print(count)
)LUA";

// Rows that step a number by an integer, going round many times: integers, floats, wrap-around, numeric text, a
// global, spacing, and names that differ.
const char* const kRowSteps = R"LUA(local a = 0
local b = 0.0
local c = 100
local w = math.maxinteger - 2
local t = 0
while a < 6 do
  a = a + 1
  b = b + 2
  c = c - 7
  w = w + 1
  t=t+1
  t	=	t	-	0
  if a == 3 then
    b = '4'
    t = 2.0
  end
end
print(a, math.type(a), b, math.type(b), c, w, w == math.mininteger + 3, t, math.type(t))
rawset(_G, 'g', 1)
local h = 0
while g < 1000 do
  g = g + g
  h = g + 1
  h = h - 3
end
print(g, h)
local s = 0
local k = 0
while k < 50 do
  k = k + 1
  s = s + 123456789012
  if k % 20 == 0 then
    Root.Delay(Root.Time(0))
  end
end
print(k, s)
)LUA";

const char* const kDkjsonCalls = R"LUA(
local text = json.encode({ 1, 2, 3, { name = "qen", list = { true, false } } }, { keyorder = { "name", "list" } })
print(text)
local value = json.decode('{"a": [1, 2.5, "three", null], "b": {"c": "\\u00e9"}}')
print(#value.a, value.a[2], value.a[3], value.b.c)
print(json.encode({ nested = { deeper = { 1 } } }, { indent = true }))
)LUA";

const char* const kInspectCalls = R"LUA(
print(inspect({ 1, 2, { a = 1, b = { "x" } }, name = "demo" }))
print(inspect({ f = 1.5, [10] = true }, { newline = " ", indent = "" }))
local shared = { 1 }
print(inspect({ shared, shared }))
)LUA";

} // namespace

// Each script, run as a project's script and by lua5.3, prints the same lines.
TEST(LuaPrograms, ScriptsPrintWhatLuaPrints)
{
    const OracleCase cases[] = {
        { "constructs", kConstructs },
        { "row loops", kRowLoops },
        { "row steps", kRowSteps },
        // dkjson blocks globals for the rest of its chunk: its text runs as the body of a function, as require runs it.
        { "dkjson", "local json = (function(...)\n" + LibrarySource("dkjson") + "\nend)()\n" + kDkjsonCalls },
        { "inspect", WithoutReturn(LibrarySource("inspect")) + kInspectCalls },
    };
    for (const OracleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& script = c.script;
        const std::string expected = RunLua(script);
        ASSERT_FALSE(expected.empty());
        QenResult result = RunProject(Function("Start", script + kFinish));
        // A library's `local tostring = tostring` warns of the conflict, which makes the exit code 1.
        EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
        EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
        EXPECT_EQ(result.out, expected) << result.log;
        EXPECT_EQ(result.log.find("Lua error"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("Error reading script"), std::string::npos) << result.log;
    }
}

// A pause inside a for loop suspends the loop where it stands: each iteration runs once, one a frame, and the lines
// after the loop run once; the same when the pause is in a Lua function or a script function the loop calls.
TEST(LuaPrograms, APauseInsideAForLoopGoesOnWithTheNextStatement)
{
    const std::string frame = "tostring(rawget(_G, 'Frames'))";
    const std::string wait = Function("Wait",
        "Root.Delay(Root.Time(0))\n" + Say("'waited ' .. tostring(step) .. ' ' .. " + frame) + "\nreturn step * 2",
        "int", Argument("step", "int"));
    const std::string start = "local function pause(i)\n  Root.Delay(Root.Time(0))\n  return i\nend\n"
                              "for i = 1, 3 do\n  "
        + Say("'plain ' .. i .. ' ' .. " + frame) + "\n  Root.Delay(Root.Time(0))\nend\n" + Say("'after plain'")
        + "\nfor i = 1, 2 do\n  local v = pause(i)\n  " + Say("'lua ' .. v .. ' ' .. " + frame)
        + "\nend\nlocal sum = 0\nfor i = 1, 2 do\n  sum = sum + App.Wait(i)\nend\n" + Say("'sum ' .. sum") + "\n"
        + Say("'finished'") + kFinish;
    QenResult result = RunProject(Function("Start", start) + wait);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    // Each iteration once and in order: the loop went on where it paused instead of starting again.
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] plain 1 ", "App [Info] plain 2 ", "App [Info] plain 3 ", "App [Info] after plain",
                      "App [Info] lua 1 ", "App [Info] lua 2 ", "App [Info] waited 1 ", "App [Info] waited 2 ",
                      "App [Info] sum 6", "App [Info] finished" }),
        "")
        << result.log;
    for (const char* line : { "App [Info] plain 1 ", "App [Info] plain 2 ", "App [Info] plain 3 " })
        EXPECT_EQ(Count(result.log, line), 1u) << line << "\n" << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] after plain"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] lua 1 "), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] lua 2 "), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] waited 1 "), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] waited 2 "), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] sum 6"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] finished"), 1u) << result.log;
}

// A local named like a Lua global is Lua's own local; an argument named like one takes its place in the run, with the
// warning. A script run after sees the library again, and so does a script the run calls.
TEST(LuaPrograms, LocalsNamedLikeGlobalsGiveThemBack)
{
    const std::string shadow = Function("Shadow",
        "local table = { concat = 'mine' }\nlocal tostring = function() return 'own' end\nlocal Root = 5\n"
        "local inner = App.Check()\n"
        "return table.concat .. ' ' .. tostring(1) .. ' ' .. Root .. ' ' .. type .. ' ' .. inner",
        "String", Argument("type", "String"));
    const std::string check
        = Function("Check", "return type(table.concat) .. ',' .. tostring(1) .. ',' .. type(Root)", "String");
    const std::string start = "local seen = App.Shadow('arg')\n" + Say("'run: ' .. seen") + "\n"
        + Say("'after: ' .. type(table.concat) .. ' ' .. tostring(2) .. ' ' .. type(Root) .. ' ' .. type(type)")
        + "\nlocal x = 3\nlocal y = 4\nlocal x = x + y\n" + Say("'x ' .. x") + kFinish;
    QenResult result = RunProject(Function("Start", start) + shadow + check);
    EXPECT_NE(result.log.find("App [Info] run: mine own 5 arg function,1,table"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] after: function 2 table function"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] x 7"), std::string::npos) << result.log;
    for (const char* name : { "table", "tostring", "Root" })
        EXPECT_EQ(Count(result.log, std::string("[Warning] Variable name conflict: ") + name), 0u) << name << "\n"
                                                                                                   << result.log;
    EXPECT_EQ(Count(result.log, "[Warning] Variable name conflict: type"), 1u) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A chain of script functions deeper than the engine allows, and a Lua function that recurses without end, fail with
// one error each; inside pcall the next row runs, and the player goes on.
TEST(LuaPrograms, RunawayRecursionIsOneError)
{
    const std::string deep = Function("Deep", "return App.Deep(n + 1)", "int", Argument("n", "int"));
    const std::string depth = Function("Depth", "if n >= limit then return n end\nreturn App.Depth(n + 1, limit)",
        "int", Argument("n", "int") + Argument("limit", "int"));
    const std::string start = "local ok, message = pcall(App.Deep, 1)\n" + Say("'deep: ' .. tostring(ok)")
        + "\nlocal reached = App.Depth(1, 50)\n" + Say("'fifty: ' .. tostring(reached)")
        + "\nlocal okHundred = pcall(App.Depth, 1, 100)\n" + Say("'hundred ran'")
        + "\nlocal okTenThousand = pcall(App.Depth, 1, 10000)\n" + Say("'ten thousand ran'")
        + "\nlocal function forever(n) return forever(n + 1) + 1 end\nlocal okLua, text = pcall(forever, 1)\n"
        + Say("'lua: ' .. tostring(okLua) .. ' ' .. tostring(text):match('stack overflow')") + "\nApp.Deep(1)\n"
        + Say("'never'");
    QenResult result = RunProject(Function("Start", start + kFinish) + deep + depth);
    // The errors make the exit code 1; the player ends its run as usual.
    EXPECT_EQ(result.exitCode, 1) << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] deep: false"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] fifty: 50"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] hundred ran"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] ten thousand ran"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] lua: false stack overflow"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("App [Info] never"), std::string::npos) << result.log;
    // Deep in pcall, at most one for a hundred, one for ten thousand, and the unprotected Deep that ends the run.
    const size_t errors = Count(result.log, "Lua error: ");
    EXPECT_GE(errors, 3u) << result.log;
    EXPECT_LE(errors, 4u) << result.log;
    EXPECT_EQ(result.log.find("Function expected a return value"), std::string::npos) << result.log;
    EXPECT_LT(result.log.size(), 64u * 1024u) << result.log.substr(0, 4000);
}

// os.exit ends the player as Root.Quit does: the closing lines are written and the exit code is the player's own.
TEST(LuaPrograms, OsExitQuitsThePlayer)
{
    QenResult result = RunProject(Function("Start", Say("'before'") + "\nos.exit(7)\n" + Say("'never'")));
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("App [Info] before"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("App [Info] never"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Quitting application."), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Lua error"), std::string::npos) << result.log;
}

// A script Lua does not compile runs nothing, as lua5.3 runs nothing of such a file: Lua's message with the source's
// line is logged once for the run.
TEST(LuaPrograms, AScriptThatDoesNotCompileRunsNothingAndSaysWhy)
{
    const std::string start = "for i = 1, 3 do\n  " + Say("'step ' .. i") + "\n  Root.Delay(Root.Time(0))\nend\n"
        + "rawset(_G, 'Done', 1)\nlocal broken = (1 +\n";
    QenResult result = RunProject(Function("Start", start));
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("App [Info] step"), std::string::npos) << result.log;
    EXPECT_EQ(Count(result.log, "[Error] Lua error: App.Start:7: unexpected symbol near <eof>"), 1u) << result.log;
}
