// Lua as Lua programmers write it, run by the player: scripts that lua5.3 runs print the same lines through qen, a
// pause inside a for loop goes on where it stood, locals named like globals give them back, and a runaway recursion
// is one error.
#include "API/Networking/PythonPeer.h"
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

// The App plug-in keeps the run going until a script sets Done, or for at most a few hundred frames; it counts the
// frames in the global Frames.
QenResult RunProject(const std::string& functions, int frames = 400)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><Resources/><API NodeType=\"namespace\">"
        + functions
        + Function("PluginDone",
            "return (function() local frames = (rawget(_G, 'Frames') or 0) + 1; rawset(_G, 'Frames', frames); "
            "return rawget(_G, 'Done') == 1 or frames > "
                + std::to_string(frames) + " end)()",
            "bool")
        + "</API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return RunQen(options);
}

const std::string kFinish = "\nrawset(_G, 'Done', 1)";

// What lua5.3 prints for the script, with Root.Delay doing nothing and App.Wait giving its argument back. The stand-ins
// share the script's first line, so that its lines keep their numbers.
std::string RunLua(const std::string& script, bool withErrors = false)
{
    const TempFolder folder;
    const std::filesystem::path file = folder.File("script.lua");
    {
        std::ofstream out(file);
        out << "Root = { Delay = function() end, Time = function(seconds) return seconds end } "
               "App = { Wait = function(value) return value end } "
            << script << "\n";
    }
    return RunCommand("lua5.3 " + file.string() + (withErrors ? " 2>&1" : ""));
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
    // An Error the engine's rules log where lua5.3 says nothing (a global read that no variable holds).
    const char* logged = nullptr;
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

// Lua's block scopes: a local shadows the outer name in its block only, and a closure keeps its own iteration's value.
const char* const kScopes = R"LUA(local x = 1
if x == 1 then
  local x = 2
  print('inner if', x)
end
print('outer', x)
local fs = {}
local i = 0
while i < 3 do
  i = i + 1
  local v = i * 10
  fs[i] = function() return v end
end
print(fs[1](), fs[2](), fs[3]())
local n = 0
repeat
  local n = 5
  print('repeat n', n)
until n == 5
print('n', n)
local ok, err = 'outer ok', 'outer err'
if true then
  local ok, err = pcall(error, 'inner', 0)
  print(ok, err)
end
print(ok, err)
local y
print(y, select('#', ...))
)LUA";

// Texts the reader once refused where Lua compiles them.
const char* const kReaderCases = R"LUA(local function a()
  return
  1, 2
end
local function b()
  return 
end
local function c()
  return -- the answer
  42
end
print(a())
print(b())
print(c())
local x = 0
while x < 3 do;
  x = x + 1
end
local z = 0
if z == 0 then;
  z = 1
end
local y = 0
repeat
  y = y + 1
until y >= 3;
while x < 6 do --[[ loop ]]
  x = x + 1
end
print(x, y, z)
)LUA";

// Coroutines made with wrap and create, yields through pcall inside them, errors of every kind through pcall and
// xpcall, and setmetatable's refusals and finalizers, as lua5.3 runs them (positions, which name the file, cut).
const char* const kCoroutinesAndErrors
    = R"LUA(local function clean(message) return (tostring(message):gsub("^[^:]*:%d+: ", "")) end
local gen = coroutine.wrap(function(a, b)
  local c = coroutine.yield(a + b)
  local d, e = coroutine.yield(c * 2)
  return d + e, "done"
end)
print(gen(1, 2))
print(gen(10))
print(gen(3, 4))
local ok, err = pcall(gen)
print(ok, clean(err))
local co = coroutine.create(function(...)
  print("args", ...)
  local x = coroutine.yield(select('#', ...))
  error({ code = x })
end)
print(coroutine.resume(co, 1, nil, 3))
local ok2, e2 = coroutine.resume(co, 42)
print(ok2, type(e2), e2.code)
print(coroutine.status(co), coroutine.resume(co))
print(clean(select(2, pcall(function() coroutine.resume(5) end))))
local ok3, e3 = pcall(coroutine.wrap(function() error("inside") end))
print(ok3, clean(e3))
local ok4, e4 = pcall(coroutine.wrap(function() error({ 1, 2 }) end))
print(ok4, type(e4), #e4)
local co2 = coroutine.wrap(function()
  local ok5, v = pcall(function() return coroutine.yield("from pcall") + 1 end)
  print("pcall gave", ok5, v)
  local ok6, e6 = pcall(function() coroutine.yield("again") error("after yield") end)
  print("pcall caught", ok6, clean(e6))
  return "end"
end)
print(co2())
print(co2(41))
print(co2())
local main, ismain = coroutine.running()
print(type(main), ismain, coroutine.isyieldable())
local co3
co3 = coroutine.create(function()
  local me, m = coroutine.running()
  print(me == co3, m, coroutine.isyieldable(), coroutine.status(co3))
end)
coroutine.resume(co3)
print(coroutine.status(co3))
print(pcall(coroutine.yield, 1))
local chain = coroutine.wrap(function()
  local inner = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)
  for _ = 1, 3 do coroutine.yield(inner() * 10) end
end)
print(chain(), chain(), chain())
print(pcall(error))
print(pcall(error, 12))
print(clean(select(2, pcall(error, "level two", 2))))
print(xpcall(function() error("x") end, function(m) return "handled " .. clean(m) end))
print(xpcall(function(a, b) return a + b end, print, 2, 3))
local depth = 0
local function nest(n)
  if n == 0 then error("deep") end
  local _, e = pcall(nest, n - 1)
  depth = depth + 1
  error(e, 0)
end
local _, deep = pcall(nest, 50)
print(clean(deep), depth)
print(clean(select(2, pcall(function() setmetatable({}, 5) end))))
local locked = setmetatable({}, { __metatable = "locked" })
print(clean(select(2, pcall(function() setmetatable(locked, {}) end))))
print(getmetatable(locked))
local t = {}
print(setmetatable(t, nil) == t, debug.setmetatable(t, {}) == t, getmetatable(t) ~= nil)
local order = {}
for i = 1, 3 do setmetatable({}, { __gc = function() order[#order + 1] = i end }) end
collectgarbage()
collectgarbage()
table.sort(order)
print("finalized", table.concat(order, ","))
)LUA";

// Error positions are the source's lines, as lua5.3 gives them (the chunk's name aside).
const char* const kErrorPositions = R"LUA(local function where(ok, message)
  return (tostring(message):gsub('^[^:]*:', ''))
end
print(where(pcall(function()
  local t = nil
  return t.x
end)))
print(where(pcall(error, 'plain', 1)))
print(where(pcall(function() error('deeper', 2) end)))
local function strict(k) error("variable '" .. k .. "' is not declared", 2) end
local function reads() return strict('z') end
print(where(pcall(reads)))
print(where(pcall(function()
  return #nil
end)))
)LUA";

// A strict guard on the globals, as Penlight's pl.strict installs one: locals and arguments are no globals.
const char* const kStrictGuard = R"LUA(local engine = getmetatable(_G)
setmetatable(_G, { __index = function(t, k) error("variable '" .. k .. "' is not declared", 2) end })
local x = nil
print(tostring(x))
local function add(a, b) return a + b end
print(add(2, 3))
print(select(2, pcall(function() return undeclaredName end)):match("variable 'undeclaredName' is not declared"))
setmetatable(_G, engine)
)LUA";

// The script's _ENV is the globals table: walked, read and written raw, given a metatable, assigned and shadowed.
const char* const kEnvironment = R"LUA(print('same', _ENV == _G, rawequal(_ENV, _G), _G._G == _G)
local names = {}
for k in pairs(_ENV) do
  if k == 'print' or k == 'string' or k == 'pairs' then names[#names + 1] = k end
end
table.sort(names)
print('pairs', table.concat(names, ','))
local walked = 0
for k, v in next, _ENV do walked = walked + 1 end
print('next', walked > 20)
print('rawget', rawget(_ENV, 'print') == print, type(rawget(_ENV, 'string')), rawget(_ENV, 'nowhere'))
rawset(_ENV, 'fromRawset', 5)
local function reader() return fromRawset end
print('rawset', fromRawset, rawget(_G, 'fromRawset'), _G.fromRawset, reader(), load('return fromRawset')())
local engine = getmetatable(_ENV)
setmetatable(_ENV, { __index = function(t, k) return rawget(_G, k) end })
print('metatable', type(print), nowhere == nil, fromRawset, getmetatable(_G) == getmetatable(_ENV))
setmetatable(_ENV, engine)
local saved = _ENV
_ENV = setmetatable({ own = 1 }, { __index = saved })
print('assigned', own, type(print), rawget(saved, 'own'))
_ENV = saved
do
  local _ENV = { print = print, tostring = tostring }
  print('local', tostring(string))
end
print('restored', type(string))
rawset(_G, 'fromRawset', nil)
)LUA";

const char* const kPenlightStrictCalls = R"LUA(
local x = nil
print(tostring(x))
local function add(a, b) return a + b end
print(add(2, 3), type(strict.module))
)LUA";

const char* const kMosesCalls = R"LUA(
print(table.concat(M.map({ 1, 2, 3 }, function(v) return v * 2 end), ','))
print(M.reduce({ 1, 2, 3, 4 }, function(a, b) return a + b end))
print(table.concat(M.range(1, 9, 2), ' '))
print(table.concat(M.uniq({ 1, 1, 2, 3, 3 }), ' '))
print(M.isEmpty({}), M.max({ 3, 9, 2 }))
)LUA";

const char* const kCliargsCalls = R"LUA(
cli:set_name('tool')
cli:argument('INPUT', 'input file')
cli:option('-o, --output=FILE', 'output file', 'out.txt')
cli:flag('-v, --verbose', 'verbose')
local args, err = cli:parse({ 'in.txt', '-v', '--output=x.txt' })
print(args.INPUT, args.output, args.verbose, err)
)LUA";

// A module's text as the function require would run it, kept where require finds it.
std::string Preloaded(const std::string& module, const std::string& file)
{
    return "package.preload['" + module + "'] = function(...)\n" + LibrarySource(file) + "\nend\n";
}

std::string CliargsScript()
{
    std::string text;
    for (const char* module :
        { "constants", "utils.disect", "utils.disect_argument", "utils.filter", "utils.lookup", "utils.shallow_copy",
            "utils.split", "utils.trim", "utils.wordwrap", "printer", "parser", "config_loader", "core" }) {
        std::string file = std::string("cliargs/") + module;
        for (char& c : file)
            if (c == '.')
                c = '/';
        text += Preloaded(std::string("cliargs.") + module, file);
    }
    return text + "local cli = (function(...)\n" + LibrarySource("cliargs") + "\nend)()\n" + kCliargsCalls;
}

// A pause in every place a script may stand: PAUSE is a statement that pauses, VALUE(v) an expression that pauses and
// gives v. Each body counts its runs.
const char* const kPausePlaces = R"LUA(local runs = {}
local function count(name) runs[name] = (runs[name] or 0) + 1 end
count('top')
PAUSE
if VALUE(true) then
  count('if body')
  PAUSE
end
local n = 0
while VALUE(n < 2) do
  count('while body')
  n = n + 1
  PAUSE
end
local r = 0
repeat
  count('repeat body')
  r = r + 1
  PAUSE
until VALUE(r >= 2)
for i = 1, 2 do
  count('for body')
  PAUSE
end
for _, v in ipairs({ 'a', 'b' }) do
  count('in body ' .. v)
  PAUSE
end
local function f(x)
  count('function body')
  PAUSE
  return x * 2
end
print('function', f(3))
print('pcall', pcall(function() count('pcall body') PAUSE return 'p' end))
print('xpcall', xpcall(function() count('xpcall body') PAUSE error('x', 0) end, function(m) return 'handled ' .. m end))
local w = coroutine.wrap(function(a)
  count('wrap body')
  PAUSE
  local b = coroutine.yield(a + 1)
  PAUSE
  return b * 2
end)
print('wrap', w(1))
print('wrap', w(5))
local co = coroutine.create(function()
  count('coroutine body')
  PAUSE
  return 'done'
end)
print('resume', coroutine.resume(co))
print('status', coroutine.status(co))
do
  count('do body')
  PAUSE
end
local e = VALUE(5) + 1
print('expression', e)
local names = {}
for k in pairs(runs) do names[#names + 1] = k end
table.sort(names)
for _, k in ipairs(names) do print(k, runs[k]) end
)LUA";

// The raw reads, writes and walks given what they refuse, or more than they take.
const char* const kRawAccess = R"LUA(local function try(name, f, ...) print(name, pcall(f, ...)) end
try('rawget none', rawget)
try('rawget number', rawget, 1, 'a')
try('rawget no key', rawget, {})
try('rawget nil key', rawget, {}, nil)
try('rawset none', rawset)
try('rawset no value', rawset, {}, 'a')
try('rawset string', rawset, 'x', 'a', 1)
try('rawset nil key', rawset, {}, nil, 1)
try('rawset globals', rawset, _G)
try('next number', next, 5)
try('next none', next)
print('rawset extra', type(rawset({}, 'a', 1, 2)))
print('rawget extra', rawget({ a = 3 }, 'a', 9))
print('rawget globals', rawget(_G, 'NoSuchName'), rawget(_G, 'print') == print)
rawset(_G, 'RawCount', 1) rawset(_G, 'RawCount', rawget(_G, 'RawCount') + 1)
print('rawset globals', RawCount, next({}), select('#', next({})))
)LUA";

// tostring of every kind of value, and of numbers once they have a metatable of their own.
const char* const kToString
    = R"LUA(local values = { 0, -0, 7, -7, 99, 100, 12345678901234, math.maxinteger, math.mininteger,
  0.0, -0.0, 1.5, 1e100, 2^63, -2^63, 1/0, -1/0, 'text', '12', true, false }
for i, v in ipairs(values) do print(i, tostring(v), math.type(v)) end
print('nil', tostring(nil), select('#', tostring(nil)))
print('extra', tostring(5, 'ignored'))
print('none', pcall(tostring))
print('table', tostring({}):match('^table: ') ~= nil)
print('named', tostring(setmetatable({}, { __name = 'Named' })):match('^Named: ') ~= nil)
print('own', tostring(setmetatable({}, { __tostring = function() return 'mine' end })))
print('bad', pcall(tostring, setmetatable({}, { __tostring = function() return 1 end })))
debug.setmetatable(0, { __tostring = function(n) return 'number ' .. math.type(n) end })
print('with metatable', tostring(5), tostring(2.5))
debug.setmetatable(0, { __index = {} })
print('metatable without tostring', tostring(5), tostring(-8), tostring(2.5))
debug.setmetatable(0, nil)
print('after', tostring(5), 5 .. '')
)LUA";

std::string WithPause(
    std::string text, const std::string& pause, const std::string& valueBefore, const std::string& valueAfter)
{
    for (size_t at = text.find("PAUSE"); at != std::string::npos; at = text.find("PAUSE", at + pause.size()))
        text.replace(at, 5, pause);
    for (size_t at = text.find("VALUE("); at != std::string::npos; at = text.find("VALUE(", at)) {
        text.replace(at, 6, valueBefore);
        // The argument runs to the parenthesis that closes it.
        size_t close = at + valueBefore.size();
        for (int depth = 1; depth > 0; ++close)
            depth += text[close] == '(' ? 1 : text[close] == ')' ? -1 : 0;
        text.replace(close - 1, 1, valueAfter);
    }
    return text;
}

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
        { "moses", "local M = (function(...)\n" + LibrarySource("moses") + "\nend)()\n" + kMosesCalls },
        { "cliargs", CliargsScript(), "[Error] Variable does not exist: unpack" },
        { "scopes", kScopes },
        { "reader cases", kReaderCases },
        { "error positions", kErrorPositions },
        { "coroutines and errors", kCoroutinesAndErrors },
        { "strict guard", kStrictGuard },
        { "environment", kEnvironment },
        { "pl.strict",
            "local strict = (function(...)\n" + LibrarySource("pl/strict") + "\nend)()\n" + kPenlightStrictCalls },
        { "raw access", kRawAccess },
        { "tostring", kToString },
    };
    for (const OracleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& script = c.script;
        const std::string expected = RunLua(script);
        ASSERT_FALSE(expected.empty());
        QenResult result = RunProject(Function("Start", script + kFinish));
        if (c.logged)
            EXPECT_EQ(Count(result.log, "[Error]"), Count(result.log, c.logged)) << result.log;
        else
            EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
        EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
        EXPECT_EQ(result.out, expected) << result.log;
        EXPECT_EQ(result.log.find("Lua error"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("Error reading script"), std::string::npos) << result.log;
    }
}

// Every kind of pause (a delay of nothing, of one frame and of a tenth of a second; a project function that waits)
// in every place: each body runs as often as lua5.3 runs it, and the paused calls' values go on into their statements.
TEST(LuaPrograms, APauseOfAnyKindAnywhereRunsEachBodyAsLuaDoes)
{
    const std::string wait
        = Function("Wait", "Root.Delay(Root.Time(0.05))\nreturn value", "Variant", Argument("value", "Variant"));
    const struct {
        const char* name;
        std::string pause;
        std::string valueBefore;
        std::string valueAfter;
    } kinds[] = {
        { "no time", "Root.Delay(Root.Time(0))", "(function(v) Root.Delay(Root.Time(0)) return v end)(", ")" },
        { "one frame", "Root.Delay(Root.Time(0.016))", "(function(v) Root.Delay(Root.Time(0.016)) return v end)(",
            ")" },
        { "a tenth", "Root.Delay(Root.Time(0.1))", "(function(v) Root.Delay(Root.Time(0.1)) return v end)(", ")" },
        // A boolean reaches Lua as 0 or 1 (both true): the wait's value takes part as a number.
        { "a waiting function", "App.Wait(0)", "(App.Wait(0) == 0 and (", "))" },
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string script = WithPause(kPausePlaces, kind.pause, kind.valueBefore, kind.valueAfter);
        const std::string expected = RunLua(script);
        ASSERT_NE(expected.find("do body"), std::string::npos) << expected;
        QenResult result = RunProject(Function("Start", script + kFinish) + wait, 1000000);
        EXPECT_EQ(result.out, expected) << result.log;
        EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
    }
}

// A guest's send loop with a short delay every ten sends: each send is made once, and the echo peer answers exactly
// as many.
TEST(LuaPrograms, ASendLoopWithDelaysSendsItsCountOnce)
{
    NetTest::PythonPeer peer({ "tcp-echo" });
    ASSERT_GT(peer.Port(), 0);
    const std::string start = "local tcp = Networking.ConnectionRaw()\nrawset(_G, 'Tcp', tcp)\n"
                              "tcp:Connect('127.0.0.1', "
        + std::to_string(peer.Port())
        + ", 0)\nlocal sends = 0\nfor i = 1, 300 do\n"
          "  tcp:SendMessage(i, Root.StreamMemory('m' .. i), Root.StreamMemory._New())\n  sends = sends + 1\n"
          "  if i % 10 == 0 then Root.Delay(Root.Time(0.005)) end\nend\n"
        + Say("'sent ' .. sends") + "\nrawset(_G, 'Sent', 1)";
    // Each frame takes what has come; a few hundred frames after the last send nothing more may come.
    const std::string done = "local frames = (rawget(_G, 'Frames') or 0) + 1 rawset(_G, 'Frames', frames)\n"
                             "local tcp = rawget(_G, 'Tcp')\nlocal echoes = rawget(_G, 'Echoes') or 0\n"
                             "if tcp then for _ = 1, 1000 do\n"
                             "  local got = tcp:ReceiveMessage()\n  if got ~= 1 and got ~= true then break end\n"
                             "  echoes = echoes + 1\nend end\nrawset(_G, 'Echoes', echoes)\n"
                             "if rawget(_G, 'Sent') then rawset(_G, 'After', (rawget(_G, 'After') or 0) + 1) end\n"
                             "if (rawget(_G, 'After') or 0) > 200 or frames > 5000 then\n  "
        + Say("'echoes ' .. echoes") + "\n  return true\nend\nreturn false";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"Networking\"/><Plugins Plugin=\"App\"/><Resources/><API NodeType=\"namespace\">"
        + Function("Start", start) + Function("PluginDone", done, "bool") + "</API></Root>";
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    QenResult result = RunQen(options);
    EXPECT_EQ(Count(result.log, "App [Info] sent 300"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] echoes 300\n"), 1u) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QEN_TEST_ADDRESS_SANITIZER 1
#endif
#ifndef QEN_TEST_ADDRESS_SANITIZER
// A table that grows until memory runs out is the script's Lua error: what it held goes, the error is logged, and the
// player ends its run as usual. (A sanitized player reserves more address space than the bound.)
// The start script, then a line it never reaches, under a 1.5 GiB address-space bound.
QenResult RunUntilMemoryRunsOut(const std::string& start)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Resources/><API NodeType=\"namespace\">"
        + Function("Start", start + "\n" + Say("'never'")) + "</API></Root>";
    options.addressSpaceLimit = uint64_t(3) << 29;
    options.timeoutSeconds = 120;
    return RunQen(options);
}

TEST(LuaPrograms, ATableThatGrowsPastMemoryIsALuaError)
{
    QenResult result = RunUntilMemoryRunsOut(
        "local t = {}\nlocal i = 0\nwhile true do\n  i = i + 1\n  t[i] = ('x'):rep(4096) .. i\nend");
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_NE(result.log.find("[Error] Lua error: not enough memory"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("App [Info] never"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("terminate called"), std::string::npos) << result.err;
}

// The same when memory runs out while the engine makes the values the script keeps (an object's record, its handle):
// the engine's frames finish what they make, and the script's call fails with Lua's memory error.
TEST(LuaPrograms, MemoryRunningOutInsideAnEngineCallIsALuaError)
{
    QenResult result = RunUntilMemoryRunsOut("local head = nil\nlocal i = 0\nwhile true do\n  i = i + 1\n"
                                             "  head = { v = Root.Vector3(i, i, i), next = head }\nend");
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(Count(result.log, "[Error] Lua error: not enough memory"), 1u) << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("App [Info] never"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("terminate called"), std::string::npos) << result.err;
}
#endif

// A script's "__gc" handler that fails in a collection the script asked for is that collectgarbage call's error, as in
// lua5.3; in the player's own collection between frames it is one logged Error with Lua's text. The script goes on.
TEST(LuaPrograms, AFailingCollectorIsLoggedAndTheScriptGoesOn)
{
    const std::string start
        = "setmetatable({}, { __gc = function() error('boom', 0) end })\nprint(pcall(collectgarbage))\n"
          "print('after the script collection')\n"
          "setmetatable({}, { __gc = function() error({}) end })\n"
          "Root.Delay(Root.Time(0.2))\nprint('after frames')"
        + kFinish;
    QenResult result = RunProject(Function("Start", start));
    EXPECT_EQ(result.out, "false\terror in __gc metamethod (boom)\nafter the script collection\nafter frames\n")
        << result.log;
    EXPECT_EQ(Count(result.log, "Engine [Error] Lua error: error in __gc metamethod (no message)\n"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 1u) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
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
