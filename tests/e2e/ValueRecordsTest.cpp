// Value records a script makes (vectors, times, colours, rectangles, boxes), through the player: equality, the class
// name, members, a record assigned to a property as a copy and read back as the object's own field, records as table
// keys, and values that outlive many records made and collected around them.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code, const std::string& type = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + (type.empty() ? "" : " Type=\"" + type + "\"")
        + "><Script Code=\"" + XmlAttribute(code) + "\"/></Children>";
}

QenResult RunStart(const std::string& code)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><Resources/><API NodeType=\"namespace\">"
        + Function("Start", code + "\nrawset(_G, 'Done', 1)")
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

} // namespace

// A record read through a property is the object's own field (a change to it changes the object); one assigned to a
// property is copied. A weak table's record keys are gone after two collections.
TEST(ValueRecords, AScriptSeesRecordsAsValuesOfTheirClass)
{
    const QenResult result = RunStart(R"(
local function strip(s) return (tostring(s):gsub('0x%x+', 'ADDR')) end
local v, w, u = Root.Vector3(1, 2, 3), Root.Vector3(1, 2, 3), Root.Vector3(1, 2, 4)
print('eq', v == w, v == u, v ~= u, rawequal(v, w), rawequal(v, v), v == 1, v == nil)
print('name', getmetatable(v).__name, type(v), getmetatable(v) == getmetatable(w), getmetatable(v) == getmetatable(Root.Vector3(Root.Vector2(1, 2))), strip(v))
print('members', v.X, v.Y, v.Z, v.Length, v.IsZero, v.Normalized.X, Root.Vector3.Dot(v, w), #v.Array)
v.X = 5
print('set', v.X, w.X, v == w)
local s = v
s.Y = 7
print('alias', v.Y, rawequal(s, v))
local keys = {}
keys[v] = 'v' keys[w] = 'w' keys[u] = 'u'
local n = 0 for _ in pairs(keys) do n = n + 1 end
print('keys', n, keys[v], keys[w], keys[Root.Vector3(1, 2, 3)])
local t = Root.Timer()
local d = Root.Time(2)
t.Interval = d
d.Value = 5
print('copy', t.Interval.Value, d.Value, t.Interval == Root.Time(2), t.Interval == d)
local i = t.Interval
i.Value = 9
print('field', t.Interval.Value, i.Value, rawequal(t.Interval, t.Interval))
local r = Root.Rect(1, 2, 3, 4)
local p = r.Position
print('rect', p.X, p.Y, r.Size.X, r == Root.Rect(1, 2, 3, 4), strip(r))
r.Position = Root.Vector2(8, 9)
print('rectset', r.X, r.Y, p.X)
local c = Root.Color(10, 20, 30)
print('color', c.Red, c.Green, c.Blue, c.Alpha, c == Root.Color(10, 20, 30, 255), getmetatable(c).__name, strip(c))
local b = Root.Box(Root.Vector3(1, 2, 3), Root.Vector3(4, 5, 6))
print('box', b.X, b.Width, b.Depth)
local tm = Root.Time(1.5)
print('time', tm.Value, tm.Milliseconds, tm.TotalSeconds, Root.Time(0).Value, Root.Time(0) == Root.Time(0))
local v2 = Root.Vector2(3, 4)
print('v2', v2.X, v2.Y, v2.Length, getmetatable(v2).__name, Root.Vector4(1, 2, 3, 4).W)
for k = 1, 100000 do local q = Root.Vector3(k, k, 0) end
collectgarbage() collectgarbage()
print('after', v.X, v.Y, w.X, u.Z, p.X, i.Value)
local weak = setmetatable({}, { __mode = 'k' })
weak[Root.Vector3(1, 1, 1)] = true
weak[Root.Time(1)] = true
collectgarbage() collectgarbage()
local left = 0 for _ in pairs(weak) do left = left + 1 end
print('weak', left))");
    EXPECT_EQ(result.out, R"(eq	true	false	true	false	true	false	false
name	Root.Vector3	userdata	true	true	{1,2,3}
members	1.0	2.0	3.0	3.7416574954987	0	0.26726123690605	14.0	3
set	5.0	1.0	false
alias	7.0	true
keys	3	v	w	nil
copy	2000000000	5	true	false
field	9	9	true
rect	1.0	2.0	3.0	true	{1,2,3,4}
rectset	8.0	9.0	1.0
color	10	20	30	255	true	Root.Color	{10,20,30,255}
box	1.0	4.0	6.0
time	1500000000	500	1.5	0	true
v2	3.0	4.0	5.0	Root.Vector2	4.0
after	5.0	7.0	1.0	4.0	1.0	9
weak	0
)") << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
}

// Root.Variant's constructor of a position among Root.VariantType's children makes a variant of that type holding no
// value; its static ConstructionError is read and written through the class.
TEST(ValueRecords, AVariantOfAVariantTypeAndTheClassesStaticError)
{
    const QenResult result = RunStart(R"(
local v = Root.Variant._New12(1)
print(v:IsVariantType(1), v:IsVariantType(0), v.Type.Name, v.Type.Parent.Name)
print(Root.Variant.ConstructionError)
Root.Variant._Set_ConstructionError(1)
print(Root.Variant.ConstructionError, Root.Variant._Branch_ConstructionError())
Root.Variant.ConstructionError = 0
print(Root.Variant.ConstructionError))");
    EXPECT_EQ(result.out, "1\t0\tVarious\tVariantType\n0\n1\t1\n0\n") << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A class's call runs the constructor its node names for that many arguments at the moment of the call: a script
// that gives an earlier constructor's argument a default, or renames it and back, changes which form Root.Time(5)
// runs (the two-to-nine-argument form refuses one), and the call agrees with GetDefaultConstructor each time.
TEST(ValueRecords, AClassCallFollowsItsConstructorsAsAScriptChangesThem)
{
    const QenResult result = RunStart(R"(
local seconds = Root.Time(0, 0, 0, 5)
local node = Root.APINode.FindURI('Root.Time')
local parts = node:_GetAt_Children(0)
local micro = parts:_GetAt_Children(1)
local function call()
  local ok, t = pcall(Root.Time, 5)
  local form = ok and (t == seconds and 'seconds' or 'other') or tostring(t):match('%(Root%.Time%(%a+') or tostring(t)
  return form .. (node:GetDefaultConstructor(1) == parts and ' parts' or ' seconds')
end
local steps = { call() }
micro.Default = '0' steps[#steps + 1] = call()
parts.Name = 'Parts' steps[#steps + 1] = call()
parts.Name = '' steps[#steps + 1] = call()
micro.Default = '' steps[#steps + 1] = call()
print(table.concat(steps, '|')))");
    EXPECT_EQ(result.out,
        "seconds seconds|(Root.Time(Nanoseconds parts|seconds seconds|(Root.Time(Nanoseconds parts|"
        "seconds seconds\n")
        << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A class's call reads its arguments as any call reads them, whichever form its count picks: numbers and numeric
// texts convert, other values take the readers' way with their texts, a wrong count names the form, and the handler
// called by a script itself, even with nothing at all, answers with the same texts.
TEST(ValueRecords, AClassCallReadsItsArgumentsLikeAnyCall)
{
    const QenResult result = RunStart(R"(
local function try(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return tostring(e) end
  return 'error: ' .. tostring(e):gsub('^[^:]*:%d+: ', '')
end
local C = Root.Vector3
print('v3', try(C, 1, 2, 3), try(C, '1', 2.5, 3), try(C, 'x', 2, 3), try(C, 1, {}, 3), try(C, 1, 2), try(C, 1, 2, 3, 4), try(C, nil, 2, 3), try(C, true, 2, 3), try(C, 2^70, 1, 1))
print('v3 other', try(C, Root.Vector2(1, 2)), try(C, Root.Vector2(1, 2), 5), try(C), try(C, Root.Vector4(1, 2, 3, 4)))
local T = Root.Time
print('time', try(T, 0), try(T, 1.5), try(T, '2'), try(T, 'x'), try(T), try(T, 1, 2), try(T, nil), try(T, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10))
print('color', try(Root.Color, 1, 2, 3), try(Root.Color, 1, 2, 3, 4), try(Root.Color, 1.5, 2, 3), try(Root.Color, 'a', 2, 3), try(Root.Color, 1, 2))
print('others', try(Root.Vector2, 1, 2), try(Root.Vector4, 1, 2, 3, 4), try(Root.Rect, 1, 2, 3, 4), try(Root.Box, 1, 2, 3, 4, 5, 6), try(Root.Vector2, 1))
local mt = getmetatable(Root.Vector3)
print('direct', try(mt.__call, Root.Vector3, 1, 2, 3), try(mt.__call, Root.Vector2, 1, 2, 3), try(mt.__call, {}, 1, 2, 3), try(mt.__call)))");
    EXPECT_EQ(result.out,
        R"(v3	{1,2,3}	{1,2.5,3}	{0,2,3}	{1,0,3}	error: Value of type 'Root.Vector2' expected; found: number	error: Function 'Root::Vector3::_New2' expected 3 argument(s), but 4 was provided. (Root.Vector3(X: float, Y: float, Z: float), or one of its 2 other forms)	{0,2,3}	{0,2,3}	{1180591620717411303424,1,1}
v3 other	{1,2,0}	{1,2,5}	error: Function 'Root::Vector3::_New2' expected 3 argument(s), but 0 was provided. (Root.Vector3(X: float, Y: float, Z: float), or one of its 2 other forms) (Root.Vector3._New() gives the default value)	error: Value of type 'Root.Vector2' expected; found: Root.Vector4
time	{0}	{1500000000}	{2000000000}	{0}	error: Function 'Root::Time::_New2' expected 2 to 9 arguments, but 0 was provided. (Root.Time(Nanoseconds: Long, Microseconds: Long, Milliseconds: Long = 0, Seconds: Long = 0, Minutes: Long = 0, Hours: Long = 0, Days: Long = 0, Months: Long = 0, Years: Long = 0), or its one other form) (Root.Time._New() gives the default value)	{2001}	{0}	error: Function 'Root::Time::_New2' expected 2 to 9 arguments, but 10 was provided. (Root.Time(Nanoseconds: Long, Microseconds: Long, Milliseconds: Long = 0, Seconds: Long = 0, Minutes: Long = 0, Hours: Long = 0, Days: Long = 0, Months: Long = 0, Years: Long = 0), or its one other form)
color	{1,2,3,255}	{1,2,3,4}	{0,2,3,255}	{0,2,3,255}	error: Value of type 'Root.Color' expected; found: number
others	{1,2}	{1,2,3,4}	{1,2,3,4}	{1,2,3,4,5,6}	error: Value of type 'Root.Vector3' expected; found: number
direct	{1,2,3}	{1,2,3}	{1,2,3}	error: Function 'Root::Vector3::_New2' expected 3 argument(s), but 0 was provided. (Root.Vector3(X: float, Y: float, Z: float), or one of its 2 other forms) (Root.Vector3._New() gives the default value)
)") << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
}
