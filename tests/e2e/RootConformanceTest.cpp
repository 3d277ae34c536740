// The Root classes as project scripts meet them, piece by piece: each case packs one project whose script runs a
// table of rows (a Lua expression and its expected value or exact error text) and logs one line per failing row.
// Expected values come from an independent oracle where there is one (python3, lua5.3); the rest are fixed by hand.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

// Runs every row of `rows` (a Lua table constructor) and logs "ROW <n> FAIL ..." for each row that does not give
// its expected value, then "ROWS <piece> <count> failed <failed>". A row is { "expression", value } or
// { "expression", err = "exact error text" }; near = tolerance compares numbers approximately. An expression that
// does not load as "return ..." is run as a statement block (its last statement returns the value). Setup code puts
// the names rows share in `rowenv`.
const char* const kHarness = R"LUA(
local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local function show(v)
  if type(v) == 'number' then return (math.type(v) or 'number') .. ':' .. tostring(v) end
  return type(v) .. ':' .. tostring(v)
end
local function same(got, want, near)
  if type(want) == 'number' then
    if type(got) ~= 'number' then return false end
    if near then return math.abs(got - want) <= near end
    return got == want and math.type(got) == math.type(want)
  end
  return got == want
end
-- Rows see the names the setup puts in here (the player refuses new globals), and the script's typed variables the
-- chunk is given.
local rowenv = setmetatable({}, { __index = _ENV })
for name, value in pairs((...) or {}) do rowenv[name] = value end
local function RunRows(piece, rows)
  local failed = 0
  for n, row in ipairs(rows) do
    local chunk, problem = load('return ' .. row[1], '=row', 't', rowenv)
    if not chunk then chunk, problem = load(row[1], '=row', 't', rowenv) end
    local ok, got
    if chunk then ok, got = pcall(chunk) else ok, got = false, problem end
    local fault
    if row.err then
      if ok then fault = 'no error, got ' .. show(got)
      else
        local text = tostring(got):gsub('^[^\n]-:%d+: ', '')
        if text ~= row.err then fault = 'error ' .. text end
      end
    elseif not ok then fault = 'error ' .. tostring(got)
    elseif not same(got, row[2], row.near) then fault = 'got ' .. show(got)
    end
    if fault then
      failed = failed + 1
      say('ROW ' .. n .. ' FAIL ' .. row[1] .. ' | ' .. fault .. ' | expected ' .. (row.err or show(row[2])))
    end
  end
  say('ROWS ' .. piece .. ' ' .. #rows .. ' failed ' .. failed)
end
)LUA";

std::string Quoted(const std::string& text)
{
    return LuaQuoted(text);
}

struct Row {
    std::string expression;
    std::string expected; // a Lua value as source text; empty when the row expects an error
    std::string error;
    std::string near;
};

Row Is(const std::string& expression, const std::string& expected, const std::string& near = "")
{
    return { expression, expected, "", near };
}

Row Fails(const std::string& expression, const std::string& error)
{
    return { expression, "", error, "" };
}

std::string RowTable(const std::vector<Row>& rows)
{
    std::string text = "{\n";
    for (const Row& row : rows) {
        text += "{ " + Quoted(row.expression);
        if (row.error.empty())
            text += ", " + row.expected;
        else
            text += ", err = " + Quoted(row.error);
        if (!row.near.empty())
            text += ", near = " + row.near;
        text += " },\n";
    }
    return text + "}";
}

// Packs a project whose Start function runs the rows (after `setup`, plain Lua run first) and checks the log;
// `locals` declares typed variables of the Start script, which the rows see by the names given.
void ExpectRows(const std::string& piece, const std::vector<Row>& rows, const std::string& setup = "",
    const std::string& locals = "", const std::vector<std::string>& names = {})
{
    std::string handed = "{";
    for (const std::string& name : names)
        handed += " " + name + " = " + name + ",";
    handed += " }";
    // Project scripts run line by line, so the harness and the rows go in as one chunk on one line.
    const std::string code = "load("
        + Quoted(std::string(kHarness) + setup + "\nRunRows(" + Quoted(piece) + ", " + RowTable(rows) + ")") + ")("
        + handed + ")";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"><API>" + locals + "</API></Script></Children></API></Root>";
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    const std::string done = "ROWS " + piece + " " + std::to_string(rows.size()) + " failed 0";
    EXPECT_NE(result.log.find(done), std::string::npos) << "exit " << result.exitCode << "\n"
                                                        << result.err << result.log;
    // One message per failing row, so that a fault reads at once.
    std::istringstream lines(result.log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" FAIL ") != std::string::npos)
            ADD_FAILURE() << line;
}

// Output of a program given its standard input; empty when it cannot run.
std::string RunProgram(const std::string& command, const std::string& input)
{
    char path[] = "/tmp/qen-oracle-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return "";
    FILE* file = fdopen(descriptor, "w");
    fwrite(input.data(), 1, input.size(), file);
    fclose(file);
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " " + path).c_str(), "r"), pclose);
    if (pipe) {
        std::array<char, 4096> buffer {};
        size_t count = 0;
        while ((count = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
            output.append(buffer.data(), count);
    }
    std::remove(path);
    return output;
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Each expression's value from the oracle, one Lua source value a line, in the order given.
std::vector<std::string> Oracle(const std::string& program, const std::vector<std::string>& expressions)
{
    std::string input = program + "\n";
    for (const std::string& expression : expressions)
        input += "emit(" + expression + ")\n";
    const std::vector<std::string> values
        = LinesOf(RunProgram(program.rfind("--", 0) == 0 ? "lua5.3" : "python3", input));
    EXPECT_EQ(values.size(), expressions.size()) << input;
    return values;
}

// Python values written as Lua source: strings quoted, lists as "a|b|c" joined texts (the rows join arrays the same
// way), integers as integers.
const char* const kPythonEmit = R"PY(
import json, re, sys
def emit(v):
    if isinstance(v, bool): print(1 if v else 0)
    elif isinstance(v, int): print(v)
    elif isinstance(v, float): print(repr(v))
    elif isinstance(v, list): print(json.dumps('|'.join(v)))
    else: print(json.dumps(v))
)PY";

// Lua 5.3 as the oracle of integer conversions: what math.tointeger and string->integer give.
const char* const kLuaEmit = R"LUA(--
function emit(v)
  if math.type(v) == 'integer' then print(v) elseif v == nil then print('nil') else print(string.format('%q', v)) end
end
)LUA";

// Joins an array result as the Python oracle does.
std::string Joined(const std::string& expression)
{
    return "table.concat(" + expression + ", '|')";
}

} // namespace

// The value classes every script meets first: Variant, null handles, type errors of object parameters.
TEST(RootConformance, ValuesHandlesAndTypeErrors)
{
    ExpectRows("values",
        {
            Is("type(Root.Variant._New())", "'userdata'"),
            Is("Root.Variant._New().IsEmpty", "1"),
            Is("Root.Variant(5).IsEmpty", "0"),
            Is("Root.Variant('abc').String", "'abc'"),
            Is("Root.null == Root.null", "true"),
            Is("Root.APINode.FindURI('') == Root.null", "true"),
            Is("Root.null == Root.APINode.FindURI('')", "true"),
            Is("Root.null == null", "true"),
            Is("Root.APINode.FindURI('No.Such.Node') == Root.null", "false"),
            Is("Root.APINode.FindURI('Root.Math') == Root.null", "false"),
            Is("Root.Image() == Root.null", "false"),
            Is("Root.Timer() ~= Root.null", "true"),
            Fails(
                "Root.APINode.FindURI('Root.Math'):IsA(5)", "Could not resolve to type: number (argument 1 of 'IsA')"),
            Fails("Root.APINode.FindURI('Root.Math'):IsA()",
                "Function 'Root::APINode::IsA' expected 1 argument(s), but 0 was provided. (Root.APINode.IsA(Type: "
                "Root.APINode))"),
            Fails("Root.APINode.FindURI()",
                "Function 'Root::APINode::FindURI' expected 1 to 3 arguments, but 0 was provided. "
                "(Root.APINode.FindURI(URI: String, Domain: Abstract = null, Type: Root.APINode = null))"),
            Is("Root.APINode.FindURI('Root.Image'):IsA(Root.Resource)", "1"),
            Is("Root.APINode.FindURI('Root.Math'):IsA(Root.APINode)", "0"),
            Fails("Root.Vector3.Dot(Root.null, Root.Vector3(1, 2, 3))",
                "Value of type 'Root.Vector3' expected; found: null"),
            Fails("Root.Vector3.Dot(5, Root.Vector3(1, 2, 3))", "Value of type 'Root.Vector3' expected; found: number"),
            Fails("Root.Text.Join('a', ',')", "Array expected but non-array was provided."),
            Is("Root.Text.Join({ 'a', 'b' }, ',')", "'a,b'"),
            Is("Root.Math.RoundUpInt('7', 5)", "10"),
            Is("Root.Math.RoundUpInt(true, 5)", "0"),
            Is("Root.Text.RegexReplace(1234567.5, 'x', '')", "'1234567.5'"),
            Is("Root.Text.RegexReplace(0.1 + 0.2, 'x', '') .. Root.Text.RegexReplace(10, 'x', '')", "'0.310'"),
            Is("Root.Text.RegexReplace(nil, 'x', '') .. Root.Text.RegexReplace(true, 'x', '')", "''"),
        });
}

// Text functions against Python's own string and regular-expression functions, defaults included.
TEST(RootConformance, TextAgainstPython)
{
    struct Case {
        std::string lua;
        std::string python;
    };
    const std::vector<Case> cases = {
        { Joined("Root.Text.Split('a,b,,c', ',')"), "'a,b,,c'.split(',')" },
        { Joined("Root.Text.Split('a,b,,c', ',', 1, 2)"), "'a,b,,c'.split(',', 1)" },
        { Joined("Root.Text.Split('aXbxc', 'x', 0)"), "re.split('x', 'aXbxc', flags=re.I)" },
        { Joined("Root.Text.RegexMatch('key=value', '(\\\\w+)=(\\\\w+)')"),
            "list(re.fullmatch(r'(\\w+)=(\\w+)', 'key=value').group(0, 1, 2))" },
        { "Root.Text.RegexReplace('a1b22c333', '[0-9]+', '#')", "re.sub('[0-9]+', '#', 'a1b22c333')" },
        { "Root.Text.FormatUnits(1536000, Root.Text.Units.Memory_MB)",
            "('%.2f' % (1536000 / 1e6)).rstrip('0') + ' MB'" },
        { "Root.Text.FormatUnits(1536000, Root.Text.Units.Memory_MB, 0)", "('%.2f' % (1536000 / 1e6)).rstrip('0')" },
        // Names past the 32-bit range keep counting, so a loop making a name unique always ends.
        { "Root.Text.NextIdentifierName('Item2147483648')", "'Item' + str(2147483648 + 1)" },
        { "Root.Text.NextIdentifierName('99999999999999999999')", "'_' + str(99999999999999999999 + 1)" },
        // The limit is an int: a Lua integer is cut to its low 32 bits, and a negative limit means none.
        { Joined("Root.Text.Split('a,b,c', ',', 1, 2147483647)"), "'a,b,c'.split(',')" },
        { Joined("Root.Text.Split('a,b,c', ',', 1, 2147483648)"), "'a,b,c'.split(',')" },
        { Joined("Root.Text.Split('a,b,c', ',', 1, 4294967298)"), "'a,b,c'.split(',', 1)" },
        { Joined("Root.Text.RegexSearch('a1 b22 c333', '[a-z]([0-9]+)')"),
            "list(re.search('[a-z]([0-9]+)', 'a1 b22 c333').group(0, 1))" },
    };
    std::vector<std::string> python;
    for (const Case& one : cases)
        python.push_back(one.python);
    const std::vector<std::string> values = Oracle(kPythonEmit, python);
    ASSERT_EQ(values.size(), cases.size());
    std::vector<Row> rows;
    for (size_t i = 0; i < cases.size(); ++i)
        rows.push_back(Is(cases[i].lua, values[i]));
    rows.push_back(Is("Root.Time(90):Format() == Root.Time(90):Format('%Y-%m-%d %H:%M:%S')", "true"));
    rows.push_back(Is("Root.Text.NextIdentifierName('Item9')", "'Item10'"));
    // The 1024-based units are not formatted: an empty text.
    rows.push_back(Is("Root.Text.FormatUnits(1536, Root.Text.Units.Memory_KiB)", "''"));
    ExpectRows("text", rows);
}

// Integer parameters read as lua5.3 converts: exact integral numbers and numeric strings, 0 otherwise.
TEST(RootConformance, IntegerConversionsAgainstLua)
{
    const std::vector<std::string> inputs = { "7", "'7'", "-3", "'0x10'", "2^40", "'  12  '" };
    std::vector<std::string> lua;
    for (const std::string& input : inputs)
        lua.push_back("math.tointeger(" + input + ") or math.tointeger(tonumber(" + input + ")) or 0");
    const std::vector<std::string> values = Oracle(kLuaEmit, lua);
    ASSERT_EQ(values.size(), inputs.size());
    std::vector<Row> rows;
    for (size_t i = 0; i < inputs.size(); ++i)
        rows.push_back(Is("Root.Math.RandomLong(" + inputs[i] + ", " + inputs[i] + ")", values[i]));
    rows.push_back(Is("Root.Math.RandomLong(2.5, 2.5)", "0"));
    rows.push_back(Is("Root.Math.RandomLong('x', 'x')", "0"));
    ExpectRows("integers", rows);
}

// The random functions draw from one MT19937 engine: 624 full-range words give its state to Python's own Mersenne
// Twister (untempered), which then predicts every later draw of RandomInt, RandomLong and RandomDouble.
TEST(RootConformance, RandomDrawsFollowPythonsMersenneTwister)
{
    const std::string script = std::string(kHarness) + R"LUA(
local words = {}
for i = 1, 624 do words[i] = Root.Math.RandomInt(-2147483648, 2147483647) + 2147483648 end
say('MTWORDS ' .. table.concat(words, ' '))
local draws = {}
for i = 1, 40 do draws[#draws + 1] = Root.Math.RandomInt(1, 6) end
draws[#draws + 1] = Root.Math.RandomInt(5, 5)
for i = 1, 5 do draws[#draws + 1] = Root.Math.RandomLong(0, 1000000000000) end
for i = 1, 3 do draws[#draws + 1] = Root.Math.RandomInt(-10, 2000000000) end
for i = 1, 3 do draws[#draws + 1] = string.format('%.17g', Root.Math.RandomDouble(0, 1)) end
for i = 1, 2 do draws[#draws + 1] = Root.Math.RandomLong(-9223372036854775807 - 1, 9223372036854775807) end
say('MTDRAWS ' .. table.concat(draws, ' '))
)LUA";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute("load(" + Quoted(script) + ")()") + "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    auto after = [&](const std::string& tag) {
        const size_t at = result.log.find(tag);
        if (at == std::string::npos)
            return std::string();
        const size_t end = result.log.find('\n', at);
        return result.log.substr(at + tag.size(), end == std::string::npos ? std::string::npos : end - at - tag.size());
    };
    const std::string words = after("MTWORDS ");
    const std::string draws = after("MTDRAWS ");
    ASSERT_FALSE(words.empty()) << result.log;
    ASSERT_FALSE(draws.empty()) << result.log;
    const std::string python = std::string(R"PY(
import math, random
words = [int(w) for w in ")PY")
        + words + R"PY(".split()]
def untemper(y):
    y ^= y >> 18
    y ^= (y << 15) & 0xefc60000
    t = y
    for _ in range(5): t = y ^ ((t << 7) & 0x9d2c5680)
    y = t
    t = y
    for _ in range(2): t = y ^ (t >> 11)
    return t & 0xffffffff
R = random.Random()
R.setstate((3, tuple(untemper(w) for w in words) + (624,), None))
word = lambda: R.getrandbits(32)
def below(count, full):
    while True:
        r = mask = 0
        while mask < count - 1:
            r = ((r << 32) | word()) & full
            mask = ((mask << 32) | 0xffffffff) & full
        if r // count < mask // count or mask % count == count - 1:
            return r % count
def draw(lo, hi, bits):
    full = (1 << bits) - 1
    n = (hi - lo + 1) & full
    if n == 0:
        off = 0
        for _ in range(bits // 32): off = (off << 32) | word()
    else:
        off = below(n, full)
    v = (lo + off) & full
    return v - (1 << bits) if v >> (bits - 1) else v
def real(lo, hi):
    u = (float(word()) + float(word()) * 2.0 ** 32) / 2.0 ** 64
    return lo + u * (math.nextafter(hi, math.inf) - lo)
out = [draw(1, 6, 32) for _ in range(40)] + [draw(5, 5, 32)]
out += [draw(0, 10 ** 12, 64) for _ in range(5)] + [draw(-10, 2000000000, 32) for _ in range(3)]
out += ['%.17g' % real(0.0, 1.0) for _ in range(3)]
out += [draw(-2 ** 63, 2 ** 63 - 1, 64) for _ in range(2)]
print(' '.join(str(v) for v in out))
)PY";
    std::string expected = RunProgram("python3", python);
    while (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    EXPECT_EQ(draws, expected);
}

namespace {

std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// One row per component of a Vector3 or Vector4 result.
void AddVector(std::vector<Row>& rows, const std::string& expression, const glm::vec3& expected, const char* near)
{
    const char* names[] = { "X", "Y", "Z" };
    for (int i = 0; i < 3; ++i)
        rows.push_back(Is("(" + expression + ")." + names[i], Number(expected[i]), near));
}

void AddQuaternion(std::vector<Row>& rows, const std::string& expression, const glm::quat& expected, const char* near)
{
    AddVector(rows, expression, glm::vec3(expected.x, expected.y, expected.z), near);
    rows.push_back(Is("(" + expression + ").W", Number(expected.w), near));
}

// A matrix's rows are stored as GLM's columns: points are row vectors here and column vectors there, so the same
// sixteen floats describe the same transform.
void AddMatrix(std::vector<Row>& rows, const std::string& expression, const glm::mat4& expected, const char* near)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rows.push_back(Is("(" + expression + ").M" + std::to_string(i + 1) + std::to_string(j + 1),
                Number(expected[i][j]), near));
}

} // namespace

// Vectors, quaternions, planes and matrices through their Lua members, each result against GLM.
TEST(RootConformance, VectorsAndMatricesAgainstGlm)
{
    const std::string setup
        = "local E = rowenv E.V3 = Root.Vector3._New2 E.Q = Root.Vector4._New2 E.M = Root.Matrix4x4 "
          "E.a = E.V3(1.5, -2, 0.5) E.b = E.V3(-0.25, 3, 2) "
          "E.qa = E.Q(0.1, 0.2, 0.3, 0.9) E.qb = E.Q(-0.4, 0.1, 0.2, 0.8) "
          "E.view = E.M.CreateLookAt(E.V3(-10, 2, 3), E.V3(0, 0, 0), E.V3(0, 0, 1)) "
          "E.proj = E.M.CreatePerspectiveFov(1, 4 / 3, 0.5, 200) "
          "E.info = Root.MatrixProjectionInfo._New() E.info.Matrix = E.M.Multiply(E.view, E.proj) "
          "E.info.Viewport = Root.Rect(0, 0, 640, 480) E.info.ViewportMaxZ = 1\n";
    const glm::vec3 a(1.5f, -2.0f, 0.5f), b(-0.25f, 3.0f, 2.0f);
    const glm::quat qa(0.9f, 0.1f, 0.2f, 0.3f), qb(0.8f, -0.4f, 0.1f, 0.2f);
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    std::vector<Row> rows;

    AddVector(rows, "Root.Vector3.Cross(a, b)", glm::cross(a, b), "1e-6");
    rows.push_back(Is("Root.Vector3.Dot(a, b)", Number(glm::dot(a, b)), "1e-6"));
    rows.push_back(Is("Root.Vector3.Distance(a, b)", Number(glm::distance(a, b)), "1e-6"));
    AddVector(rows, "Root.Vector3.Lerp(a, b, 0.25)", glm::mix(a, b, 0.25f), "1e-6");
    AddVector(rows, "a.Normalized", glm::normalize(a), "1e-6");
    AddVector(rows, "Root.Vector3.Minimum(a, b)", glm::min(a, b), "0");
    AddVector(rows, "Root.Vector3.Maximum(a, b)", glm::max(a, b), "0");

    // Quaternions: X, Y, Z the vector part and W the scalar, products normalised.
    AddQuaternion(rows, "Root.Vector4.MultiplyQuaternion(qa, qb)", glm::normalize(qa * qb), "1e-6");
    AddQuaternion(rows, "Root.Vector4.DivideQuaternion(qa, qb)", glm::normalize(glm::conjugate(qb) * qa), "1e-6");
    // Euler angles turn about Y, then X, then Z.
    const glm::vec3 angles(0.4f, -1.1f, 2.0f);
    const glm::quat zxy = glm::angleAxis(angles.z, z) * glm::angleAxis(angles.x, x) * glm::angleAxis(angles.y, y);
    AddVector(rows, "Root.Vector4.CreateAnglesXYZ(V3(0.4, -1.1, 2)):TransformDirection(a)", zxy * a, "1e-5");
    AddVector(rows, "Root.Vector4.CreateAnglesXYZDeg(V3(0, 0, 90)):TransformDirection(a)",
        glm::angleAxis(glm::radians(90.0f), z) * a, "1e-5");
    float ez = 0, ex = 0, ey = 0;
    glm::extractEulerAngleZXY(glm::mat4_cast(glm::normalize(qa)), ez, ex, ey);
    AddVector(rows, "qa.Normalized.AnglesXYZ", glm::vec3(ex, ey, ez), "1e-5");
    AddVector(rows, "qa.Normalized.AnglesXYZDeg", glm::degrees(glm::vec3(ex, ey, ez)), "1e-3");
    AddVector(rows, "Root.Vector4.Slerp(qa.Normalized, qb.Normalized, 0.3):TransformDirection(a)",
        glm::slerp(glm::normalize(qa), glm::normalize(qb), 0.3f) * a, "5e-3");
    AddVector(rows, "qa.Normalized:TransformPosition(b)", glm::normalize(qa) * b, "1e-5");
    AddVector(rows, "qa.Normalized:OffsetPosition(b, 2)", b + glm::normalize(qa) * glm::vec3(2, 0, 0), "1e-5");
    const glm::quat inverse = glm::inverse(qa);
    AddQuaternion(rows, "qa.Inverted", inverse, "1e-6");
    rows.push_back(
        Is("Root.Vector4.AngleDifferenceQuaternion(Q(0, 0, 0, 1), Q(0, 0, 1, 0))", Number(glm::pi<float>()), "1e-6"));
    rows.push_back(Is(
        "Root.Vector4.AngleDifferenceQuaternion(Q(0, 0, 0, 1), Q(0, 0, 1, 0), 0)", Number(glm::pi<float>()), "1e-6"));
    rows.push_back(Is("Root.Vector4.AngleDifferenceQuaternion(Q(0, 0, 0, 1), qb.Normalized, false)",
        Number(glm::angle(glm::normalize(qb))), "1e-5"));
    AddVector(rows, "Root.Vector4.CreateStandardOrientation(4):TransformDirection(V3(1, 0, 0))", z, "1e-6");
    AddQuaternion(rows, "Root.Vector4.CreateStandardOrientation(9)", glm::quat(1, 0, 0, 0), "0");

    // Planes: the normal and the offset that puts the point on the plane.
    const glm::vec3 normal = glm::normalize(glm::vec3(0.6f, 0, 0.8f));
    const float offset = -glm::dot(a, normal);
    AddQuaternion(rows, "Root.Vector4.CreatePlaneNormal(a, V3(0.6, 0, 0.8))",
        glm::quat(offset, normal.x, normal.y, normal.z), "1e-6");
    AddVector(rows, "Root.Vector4.CreatePlaneNormal(a, V3(0.6, 0, 0.8)):PlaneProject(b)",
        b - normal * (glm::dot(normal, b) + offset), "1e-5");

    // Matrices: a product applies its first matrix first.
    AddMatrix(rows, "M.Multiply(M.CreateScaling(V3(2, 3, 4)), M.CreateTranslation(b))",
        glm::translate(glm::mat4(1), b) * glm::scale(glm::mat4(1), glm::vec3(2, 3, 4)), "1e-6");
    const glm::mat4 view = glm::lookAtLH(glm::vec3(-10, 2, 3), glm::vec3(0), z);
    const glm::mat4 proj = glm::perspectiveLH_ZO(1.0f, 4.0f / 3.0f, 0.5f, 200.0f);
    AddMatrix(rows, "view", view, "1e-5");
    AddMatrix(rows, "proj", proj, "1e-5");
    AddMatrix(rows, "view.Inverted", glm::inverse(view), "1e-4");
    AddMatrix(rows, "view.Transposed", glm::transpose(view), "1e-5");
    AddMatrix(
        rows, "M.CreateOrtho(800, 600, 1, 50)", glm::orthoLH_ZO(-400.0f, 400.0f, -300.0f, 300.0f, 1.0f, 50.0f), "1e-6");
    AddMatrix(rows, "M.CreateRotationQuaternion(qa.Normalized)", glm::mat4_cast(glm::normalize(qa)), "1e-6");
    AddVector(rows, "view:TransformPosition(a)", glm::vec3(view * glm::vec4(a, 1)), "1e-5");
    AddVector(rows, "view:TransformDirection(a)", glm::vec3(view * glm::vec4(a, 0)), "1e-5");
    // Screen y grows downward, so GLM's window y is flipped.
    const glm::vec4 viewport(0, 0, 640, 480);
    glm::vec3 screen = glm::projectZO(a, glm::mat4(1), proj * view, viewport);
    screen.y = 480 - screen.y;
    AddVector(rows, "M.VectorProject(info, a)", screen, "1e-3");
    const glm::vec3 pixel(100, 400, 0.5f);
    AddVector(rows, "M.VectorUnproject(info, V3(100, 400, 0.5))",
        glm::unProjectZO(glm::vec3(pixel.x, 480 - pixel.y, pixel.z), glm::mat4(1), proj * view, viewport), "1e-3");

    // What the glue decides: ownership, defaults and counts.
    rows.push_back(Is(
        "(function() local i = Root.MatrixProjectionInfo._New() i.Matrix.M11 = 2 return i.Matrix.M11 end)()", "2.0"));
    rows.push_back(Is("(function() local x = view.Inverted x.M11 = 9 return view.Inverted.M11 ~= 9 end)()", "true"));
    rows.push_back(Is("M.CreateIdentity(1, 2).IsIdentity", "1"));
    rows.push_back(Is("M.CreateTranslation(b).IsIdentity", "0"));
    rows.push_back(Is("M.VectorUnprojectPlane(info, Root.Vector2(300, 200), Q(0, 0, 1, 0)).Z == "
                      "M.VectorUnprojectPlane(info, Root.Vector2(300, 200), Q(0, 0, 1, 0), 0).Z",
        "true"));
    rows.push_back(Fails("M.VectorUnprojectPlane(info, Root.Vector2(300, 200))",
        "Function 'Root::Matrix4x4::VectorUnprojectPlane' expected 3 to 4 arguments, but 2 was provided. "
        "(Root.Matrix4x4.VectorUnprojectPlane(Info: Root.MatrixProjectionInfo, Point: Root.Vector2, Plane: "
        "Root.Vector4, MaxDistance: float = 0))"));
    rows.push_back(Fails("view:TransformPosition(a, b)",
        "Function 'Root::Matrix4x4::TransformPosition' expected 1 argument(s), but 2 was provided. "
        "(Root.Matrix4x4.TransformPosition(Position: Root.Vector3))"));
    rows.push_back(Is("Q(1, 2, 3).W", "1.0"));
    rows.push_back(Fails("Q(1, 2)",
        "Function 'Root::Vector4::_New2' expected 3 to 4 arguments, but 2 was provided. (Root.Vector4(X: float, Y: "
        "float, Z: float, W: float = 1))"));
    rows.push_back(Is("qa:Flipped().X == qa:Flipped(7).X and qa:Flipped(0).X == qa.X", "true"));
    rows.push_back(Fails("qa:Flipped(1, 2)",
        "Function 'Root::Vector4::Flipped' expected 0 to 1 arguments, but 2 was provided. (Root.Vector4.Flipped(Axes: "
        "int = 7))"));
    rows.push_back(Is("Root.Vector3._New3(Root.Vector2(1, 2), 5).Z", "5.0"));
    rows.push_back(Fails("Root.Vector3._New3(a)", "Value of type 'Root.Vector2' expected; found: Root.Vector3"));
    // Component arrays: a fresh table, element reads from either end, a bad index reads the placeholder.
    rows.push_back(Is("#qa.Array .. ' ' .. qa.Array[4] .. ' ' .. qa:_Size_Array() .. ' ' .. a:_Size_Array(9)",
        "'4 0.89999997615814 4 3'"));
    rows.push_back(
        Is("qa:_GetAt_Array(3) == qa.W and qa:_GetBackAt_Array(0) == qa.W and a:_GetBackAt_Array(2) == a.X", "true"));
    rows.push_back(
        Is("a:_GetAt_Array(3) .. ' ' .. a:_GetBackAt_Array(3) .. ' ' .. a:_GetAt_Array(-1)", "'0.0 0.0 0.0'"));
    rows.push_back(Is("Root.ColorHDR(0.25, 0.5, 0.75, 1):_GetBackAt_Array(1)", "0.75"));
    rows.push_back(Fails("a:_GetAt_Array()",
        "Function 'Root::Vector3::_GetAt_Array' expected 1 argument(s), but 0 was provided. "
        "(Root.Vector3._GetAt_Array(Index: int))"));
    // Another class's record is no object of the member: logged, and the call gives nothing.
    rows.push_back(Is("select('#', Root.Vector4._GetBackAt_Array(a, 0))", "0"));
    ExpectRows("vectors", rows, setup);
}

// Typed values through a memory stream from Lua, and the array operations of static array properties.
TEST(RootConformance, StreamsAndStaticArrays)
{
    ExpectRows("streams",
        {
            Is("(function() local s = Root.StreamMemory._New() s:WriteByte(300) s:WriteShort(-2) s:WriteLong(2^40) "
               "s:WriteFloat(1.5) s:WriteDouble(0.1) s:WriteBool(2) s:WriteArrayInt({ 1, 2, 3 }) "
               "s:WriteArrayString({ 'a', 'b' }) s:WriteString('x\\0y') s.Seek = 0 "
               "return table.concat({ s:ReadByte(), s:ReadShort(), s:ReadLong(), s:ReadFloat(), s:ReadDouble(), "
               "s:ReadBool(), table.concat(s:ReadArrayInt(), ','), table.concat(s:ReadArrayString(), ','), "
               "#s:ReadString() }, ' ') end)()",
                "'44 -2 1099511627776 1.5 0.1 1 1,2,3 a,b 3'"),
            Fails("Root.StreamMemory._New():WriteArrayInt('x')", "Array expected but non-array was provided."),
            Fails("Root.StreamMemory._New():WriteInt()",
                "Function 'Root::StreamMemory::WriteInt' expected 1 argument(s), but 0 was provided. "
                "(Root.StreamMemory.WriteInt(Value: int))"),
            Is("Root.Log._Size_Entries() == #Root.Log.Entries", "true"),
            Is("(function() Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'marker row')) return "
               "Root.Log._GetBackAt_Entries(0).Message .. '|' "
               ".. Root.Log._GetAt_Entries(Root.Log._Size_Entries() - 1).Message end)()",
                "'marker row|marker row'"),
            Is("Root.Log._GetAt_Entries(0).Process == Root.Log.Entries[1].Process", "true"),
            // The start-up's one cursor; records are stored as copies and found by value.
            Is("Root._Size_Cursors() .. ' ' .. #Root.Cursors", "'1 1'"),
            Is("(function() local c = Root.Cursor() Root._Add_Cursors(c) Root._InsertAt_Cursors(7, c) "
               "local grown = Root._Size_Cursors() Root._Remove_Cursors(c) Root._RemoveAt_Cursors(9) "
               "Root._RemoveAt_Cursors(1) return grown .. ' ' .. Root._Size_Cursors() end)()",
                "'3 1'"),
            Fails("Root._GetAt_Cursors()",
                "Function 'Root::_GetAt_Cursors' expected 1 argument(s), but 0 was provided. "
                "(Root._GetAt_Cursors(Index: int))"),
            Is("(function() local cb = Root.Callback(Root.APINode.FindURI('Root.APINode._Set_Description'), "
               "Root.StreamMemory._New(), null) Root.Log._Add_LogCallbacks(cb) local n = Root.Log._Size_LogCallbacks() "
               "local same = Root.Log._GetAt_LogCallbacks(0) == cb Root.Log._Clear_LogCallbacks() "
               "return n .. ' ' .. tostring(same) .. ' ' .. Root.Log._Size_LogCallbacks() end)()",
                "'1 true 0'"),
            // A borrowed record and an owned one of the same type compare by value; of different types never.
            Is("(function() local i = Root.MatrixProjectionInfo._New() return tostring(i.Matrix == Root.Matrix4x4()) "
               ".. tostring(Root.Matrix4x4() == i.Matrix) .. tostring(i.Viewport == Root.Rect(0, 0, 0, 0)) "
               ".. tostring(i.Viewport == Root.Vector4._New2(0, 0, 0, 0)) end)()",
                "'truetruetruefalse'"),
            Fails("Root.Log._InsertAt_LogCallbacks(0)",
                "Function 'Root::Log::_InsertAt_LogCallbacks' expected 2 argument(s), but 1 was provided. "
                "(Root.Log._InsertAt_LogCallbacks(Index: int, Value: Root.Callback))"),
        });
}

// Members called through their stream callers: the arguments written to a memory stream, rewound by every call.
TEST(RootConformance, StreamCallersThroughAPINodeCalls)
{
    const std::string setter = "local s = Root.StreamMemory._New() local n = Root.APINode.FindURI('Conformance.Probe') "
                               "local set = Root.APINode.FindURI('Root.APINode._Set_Description') ";
    ExpectRows("stream callers",
        {
            Is("(function() " + setter
                    + "s:WriteString('hello') set:Call(s, n) return n.Description .. ' ' .. s.Seek "
                      "end)()",
                "'hello 9'"),
            // The stream is rewound first, so the same stream sets the same value again.
            Is("(function() " + setter
                    + "s:WriteString('again') set:Call(s, n) n.Description = 'x' set:Call(s, n) "
                      "return n.Description end)()",
                "'again'"),
            // An instance member never runs on a null object or on an object of another class.
            Is("(function() " + setter
                    + "s:WriteString('lost') set:Call(s, null) set:Call(s, Root.Timer()) "
                      "return 'still here' end)()",
                "'still here'"),
            Is("(function() local s = Root.StreamMemory._New() s:WriteInt(7) s.Seek = 4 local a = "
               "Root.APINode.FindURI('Root._Branches_BranchOnce'):CallArrayString(s, null) return #a .. ' ' .. s.Seek "
               "end)()",
                "'0 0'"),
            Is("Root.APINode.FindURI('Root.Text.ValidateIdentifier'):CallBool(Root.StreamMemory._New(), null)", "0"),
        });
}

// Stream callers as callbacks and value texts reach them: a callback runs its node's caller on its stored
// arguments, and a typed variable's brace-list default is built by the type's constructor caller.
TEST(RootConformance, StreamCallersThroughCallbacksAndValueTexts)
{
    const std::string locals
        = "<Children NodeType=\"property\" Name=\"Where\" Type=\"Root.Vector3\" "
          "Default=\"{1, 2, 3}\"/>"
          "<Children NodeType=\"property\" Name=\"Area\" Type=\"Root.Rect\" "
          "Default=\"{{1, 2},{30, 40}}\"/>"
          "<Children NodeType=\"property\" Name=\"Turn\" Type=\"Root.Vector4\" "
          "Default=\"{0, 0, 1}\"/><Children NodeType=\"property\" Name=\"N\" Type=\"int\" Default=\"41\"/>";
    const std::string setup = "rowenv.Node = function(uri) return Root.APINode.FindURI(uri) end "
                              "rowenv.Args = function(text) local s = Root.StreamMemory._New() s:WriteString(text) "
                              "return s end\n";
    ExpectRows("callbacks and value texts",
        {
            Is("N", "41"),
            Is("Where.X + Where.Y * 10 + Where.Z * 100", "321.0"),
            // Nested lists fill the inner structures' stored members; Vector2's transient Length takes no item.
            Is("Area.X .. ' ' .. Area.Y .. ' ' .. Area.Width .. ' ' .. Area.Height", "'1.0 2.0 30.0 40.0'"),
            // The fourth argument of the constructor is left to its declared default.
            Is("Turn.Z .. ' ' .. Turn.W", "'1.0 1.0'"),
            Is("(function() local n = Node('Root.Timer') Root.Callback(Node('Root.APINode._Set_Description'), "
               "Args('set by a callback'), n):CallVoid() return n.Description end)()",
                "'set by a callback'"),
            // Each call reads the arguments from the start again.
            Is("(function() local n = Node('Root.Timer') local cb = Root.Callback("
               "Node('Root.APINode._Set_Description'), Args('twice'), n) cb:CallVoid() n.Description = 'changed' "
               "cb:CallVoid() return n.Description end)()",
                "'twice'"),
            // A function without a stream caller answers false, with the log's error.
            Is("Root.Callback(Node('Root.Text.ValidateIdentifier'), Args('good_name'), null):CallBool()", "0"),
            Fails(
                "Root.Callback(null, Root.StreamMemory._New(), null)", "Unexpected null pointer of type: Root.APINode"),
        },
        setup, locals, { "Where", "Area", "Turn", "N" });
}

// A variant's typed array views from Lua: the writers work on the variant's own storage; bad indices are logged by
// the array, never a Lua error.
TEST(RootConformance, VariantArrayViews)
{
    const std::string setup
        = "rowenv.Ints = function(...) local v = Root.Variant._New() "
          "for _, x in ipairs({ ... }) do v:_Add_ValueArrayInt(x) end return v end "
          "rowenv.Show = function(v, view) local out = {} "
          "for i = 0, v['_Size_' .. view](v) - 1 do out[#out + 1] = tostring(v['_GetAt_' .. view](v, i)) end "
          "return table.concat(out, ' ') end\n";
    ExpectRows("variant views",
        {
            Is("Show(Ints(5, 7), 'ValueArrayInt')", "'5 7'"),
            Is("(function() local v = Ints(5, 7) v:_InsertAt_ValueArrayInt(1, 6) v:_InsertAt_ValueArrayInt(3, 8) "
               "return Show(v, 'ValueArrayInt') .. '|' .. v:_GetBackAt_ValueArrayInt(0) end)()",
                "'5 6 7 8|8'"),
            // Past the end appends after the message; -1 removes nothing.
            Is("(function() local v = Ints(1, 2) v:_InsertAt_ValueArrayInt(9, 3) v:_RemoveAt_ValueArrayInt(-1) "
               "return Show(v, 'ValueArrayInt') end)()",
                "'1 2 3'"),
            Is("(function() local v = Ints(1, 2, 1) v:_Insert_ValueArrayInt(7, 9) v:_Remove_ValueArrayInt(1) "
               "v:_Insert_ValueArrayInt(2, 0) return Show(v, 'ValueArrayInt') end)()",
                "'0 2 1'"),
            Is("(function() local v = Ints(1, 2, 3) v:_SetAt_ValueArrayInt(0, 10) v:_SetBackAt_ValueArrayInt(0, 30) "
               "v:_SetAt_ValueArrayInt(5, 99) return Show(v, 'ValueArrayInt') end)()",
                "'10 2 30'"),
            Is("(function() local v = Ints(1, 2) v:_Clear_ValueArrayInt(1, 2, 3) return v:_Size_ValueArrayInt(4) "
               "end)()",
                "0"),
            Is("(function() local v = Root.Variant._New() v:_Add_ValueArrayByte(44) v:_Add_ValueArrayByte(45) "
               "v:_Remove_ValueArrayByte(300) return Show(v, 'ValueArrayByte') end)()",
                "'45'"),
            Is("(function() local v = Root.Variant._New() v:_Add_ValueArrayShort(-1) v:_Remove_ValueArrayShort(65535) "
               "return v:_Size_ValueArrayShort() end)()",
                "0"),
            Is("(function() local v = Root.Variant._New() v:_Add_ValueArrayFloat(0.1) v:_Remove_ValueArrayFloat(0.1) "
               "local d = Root.Variant._New() d:_Add_ValueArrayDouble(0.1) "
               "d:_Remove_ValueArrayDouble(0.10000000149011612) "
               "return v:_Size_ValueArrayFloat() .. ' ' .. d:_Size_ValueArrayDouble() end)()",
                "'0 1'"),
            Is("(function() local v = Root.Variant._New() v:_Add_ValueArrayString('Name') "
               "v:_Add_ValueArrayString('name') "
               "v:_Remove_ValueArrayString('Nam') v:_Remove_ValueArrayString('name') return Show(v, "
               "'ValueArrayString') "
               "end)()",
                "'Name'"),
            // A Lua boolean reads as 1 or 0.
            Is("(function() local v = Root.Variant._New() v:_Add_ValueArrayBool(true) v:_Add_ValueArrayBool(0) "
               "v:_Add_ValueArrayBool(1) return Show(v, 'ValueArrayBool') .. ' ' .. v:_Size_ValueArrayBool() end)()",
                "'1 0 1 3'"),
            // Handles are found as the same object, not as an equal one.
            Is("(function() local a, b, c = Root.Timer(), Root.Timer(), Root.Timer() local v = Root.Variant._New() "
               "v:_Add_ValueArrayPointer(a) v:_Add_ValueArrayPointer(b) v:_Insert_ValueArrayPointer(b, c) "
               "v:_Insert_ValueArrayPointer(Root.Timer(), a) "
               "return v:_Size_ValueArrayPointer() .. ' ' .. tostring(v:_GetAt_ValueArrayPointer(1) == c) end)()",
                "'3 true'"),
            Is("(function() local a = Root.Timer() local v = Root.Variant._New() v:_Add_ValueArrayWeak(a) "
               "v:_Add_ValueArrayWeak(Root.Timer()) v:_Remove_ValueArrayWeak(a) return v:_Size_ValueArrayWeak() end)()",
                "1"),
            Fails("Ints(1):_InsertAt_ValueArrayInt(1)",
                "Function 'Root::Variant::_InsertAt_ValueArrayInt' expected 2 argument(s), but 1 was provided. "
                "(Root.Variant._InsertAt_ValueArrayInt(Index: int, Value: int))"),
            Fails("Ints(1):_Add_ValueArrayInt()",
                "Function 'Root::Variant::_Add_ValueArrayInt' expected 1 argument(s), but 0 was provided. "
                "(Root.Variant._Add_ValueArrayInt(Value: int))"),
        },
        setup);
}

// The system object, logging options, configuration and themes: static properties read and set from a script,
// booleans as 0 and 1, the application name's guard, copied containers and the resource list's array operations.
TEST(RootConformance, SystemInfoOptionsConfigAndThemes)
{
    ExpectRows("system",
        {
            // Without the GUI plug-in nobody measures the screen.
            Is("Root.SystemInfo.CancelEvent .. ' ' .. Root.SystemInfo.LaunchMode .. ' ' .. Root.SystemInfo.Dpi",
                "'0 0 0'"),
            Is("Root.SystemInfo.State", "1"),
            Is("(function() Root.SystemInfo.Dpi = 96 return Root.SystemInfo.ScaleDpi(1.1) end)()", "1.100000023841858"),
            Is("Root.SystemInfo.UnscaleDpi(48)", "48.0"),
            Is("(function() Root.SystemInfo.Dpi = 192 local v = Root.SystemInfo.ScaleDpi(10) .. ' ' .. "
               "Root.SystemInfo.UnscaleDpi(10) Root.SystemInfo.Dpi = 96 return v end)()",
                "'20.0 5.0'"),
            Fails("Root.SystemInfo.ScaleDpi()",
                "Function 'Root::SystemInfo::ScaleDpi' expected 1 argument(s), but 0 was provided. "
                "(Root.SystemInfo.ScaleDpi(Value: float))"),
            Is("(function() Root.SystemInfo.PerformanceTick('row') local t = Root.SystemInfo.PerformanceTock('row') "
               "return math.type(t) == 'float' and t >= 0 and t < 5 end)()",
                "true"),
            Is("Root.SystemInfo.VersionMajor >= 0 and type(Root.SystemInfo.Version) == 'string'", "true"),
            // The application name's guard.
            Is("(function() local old = Root.SystemInfo.AppName local r = {} "
               "for _, v in ipairs({ '  qen\\t', 'QENs', 'QENWORKS', '_QEN' }) do Root.SystemInfo.AppName = v "
               "r[#r + 1] = Root.SystemInfo.AppName end Root.SystemInfo.AppName = old return table.concat(r, '|') "
               "end)()",
                "'_QEN|QENs|_Qenworks|_QEN'"),
            Is("(function() Root.SystemInfo.LaunchMode = 7 local v = Root.SystemInfo.LaunchMode "
               "Root.SystemInfo.LaunchMode = 0 return v end)()",
                "7"),
            Is("(function() Root.SystemInfo.TickInterval = 0.5 return Root.SystemInfo.TickInterval end)()", "0.5"),
            Is("(function() Root.SystemInfo.LoadingProgress = 0.1 return Root.SystemInfo.LoadingProgress end)()",
                "0.10000000149011612"),
            Fails("Root.SystemInfo._Set_Dpi()",
                "Setter function 'Root::SystemInfo::Dpi' expected 1 argument, but 0 was provided. "
                "(Root.SystemInfo.Dpi: int)"),
            // The resource list: a table snapshot counted from 1, array operations counted from 0.
            Is("(function() local n = Root.SystemInfo._Size_Resources() local t = Root.SystemInfo.Resources "
               "return #t == n and (n == 0 or t[1] == Root.SystemInfo._GetAt_Resources(0)) end)()",
                "true"),
            Is("(function() local n = Root.SystemInfo._Size_Resources() return n == 0 or "
               "Root.SystemInfo._GetBackAt_Resources(0) == Root.SystemInfo._GetAt_Resources(n - 1) end)()",
                "true"),
            Is("(function() local n = Root.SystemInfo._Size_Resources() "
               "Root.SystemInfo._Remove_Resources(Root.Image()) return Root.SystemInfo._Size_Resources() == n end)()",
                "true"),
            Is("Root.SystemInfo._GetAt_Resources(100000) == Root.null", "true"),
            Is("(function() local keep = Root.SystemInfo.Resources Root.SystemInfo.Resources = {} "
               "local emptied = Root.SystemInfo._Size_Resources() Root.SystemInfo.Resources = keep "
               "return emptied .. ' ' .. tostring(Root.SystemInfo._Size_Resources() == #keep) end)()",
                "'0 true'"),
            Fails("Root.SystemInfo._InsertAt_Resources(0)",
                "Function 'Root::SystemInfo::_InsertAt_Resources' expected 2 argument(s), but 1 was provided. "
                "(Root.SystemInfo._InsertAt_Resources(Index: int, Value: Root.Resource))"),
            Fails("Root.SystemInfo.GetObjectEventScript(null, {})",
                "Function 'Root::SystemInfo::GetObjectEventScript' expected 3 to 4 arguments, but 2 was provided. "
                "(Root.SystemInfo.GetObjectEventScript(Object: Abstract, Nodes: Root.APINode[], Indices: int[], "
                "Create: bool = false))"),
            // Logging options: a new record, booleans read and set as integers.
            Is("(function() local o = Root.SystemLogOptions._New() return o.LogEvents .. ' ' .. o.LogMemoryInterval "
               ".. ' ' .. o.DebugVR .. ' ' .. o.LogForceMessageBox .. ' ' .. o.DisableFramerateLimits end)()",
                "'1 30.0 0 0 0'"),
            Is("(function() local o = Root.SystemLogOptions._New() o.DebugVR = 2 local a = o.DebugVR o.DebugVR = 0 "
               "local b = o.DebugVR o.DebugVR = true return a .. b .. o.DebugVR end)()",
                "'101'"),
            Is("(function() local o = Root.SystemLogOptions._New() o.LogMemoryInterval = 0.1 "
               "return o.LogMemoryInterval end)()",
                "0.10000000149011612"),
            // A value Lua cannot make an integer is 0, not an error.
            Is("(function() local o = Root.SystemLogOptions._New() o.LogEvents = 'x' return o.LogEvents end)()", "0"),
            // Configuration record: enumerations and counters stored as given.
            Is("(function() local c = Root.RootConfig() c.BrandingType = 4 c.InternalVersion = -3 c.AllowLogging = 0 "
               "return c.BrandingType .. ' ' .. c.InternalVersion .. ' ' .. c.AllowLogging end)()",
                "'4 -3 0'"),
            // Themes: the list is copied on assignment; elements stay shared.
            Is("(function() local set = Root.SystemThemeSet() local t = Root.ThemeInfo() t.Name = 'Dark' "
               "set.Themes = { t, t } local n = #set.Themes t.Name = 'Light' local name = set.Themes[2].Name "
               "set.Themes = {} return n .. ' ' .. name .. ' ' .. #set.Themes end)()",
                "'2 Light 0'"),
            Fails("Root.ThemeInfo._Set_Name(Root.ThemeInfo())",
                "Setter function 'Root::ThemeInfo::Name' expected 1 argument, but 0 was provided. "
                "(Root.ThemeInfo.Name: String)"),
        });
}

// Reflective operations of Root.Structure, stylesheets, a theme set's array operations and resource placeholders.
TEST(RootConformance, StructuresStylesheetsAndThemeArrays)
{
    const std::string themes = "local set = Root.SystemThemeSet() local a, b, c = Root.ThemeInfo(), Root.ThemeInfo(), "
                               "Root.ThemeInfo() a.Name = 'a' b.Name = 'b' c.Name = 'c' "
                               "local function names() local r = {} for i = 0, set:_Size_Themes() - 1 do "
                               "r[#r + 1] = set:_GetAt_Themes(i).Name end return table.concat(r) end ";
    ExpectRows("structures",
        {
            Is("Root.Structure.IsType(Root.Image(), Root.APINode.FindURI('Root.Resource'))", "1"),
            Is("Root.Structure.IsType(Root.Image(), Root.APINode.FindURI('Root.Resource'), 0)", "0"),
            Is("Root.Structure.IsType(Root.Image(), Root.APINode.FindURI('Root.Image'), 0)", "1"),
            Fails("Root.Structure.IsType(Root.Image())",
                "Function 'Root::Structure::IsType' expected 2 to 3 arguments, but 1 was provided. "
                "(Root.Structure.IsType(Object: Abstract, Type: Root.APINode, Derived: bool = true))"),
            Is("(function() local t = Root.Timer() return Root.Structure.PointerEqual(t, t) .. "
               "Root.Structure.PointerEqual(Root.ThemeInfo(), Root.ThemeInfo()) .. Root.Structure.PointerValid(null) "
               ".. Root.Structure.PointerValid(t) end)()",
                "'1001'"),
            Is("Root.Structure.Validate(Root.ScriptLanguage.Lua, 'return 1 +')", "0"),
            Is("Root.Structure.Validate(Root.ScriptLanguage.Lua, 'return 1 + 2')", "1"),
            Is("type(Root.Structure.Transcribe(Root.ScriptLanguage.Lua, 'return 1'))", "'string'"),
            Is("Root.Structure.Evaluate(Root.ScriptLanguage.Lua, 'return 6 * 7').Int", "42"),
            // A variant argument's default is a variant of no finite brace list (it holds a variant): building it
            // once overflowed the stack.
            Is("(function() Root.Structure.Evaluate(Root.ScriptLanguage.Lua, 'Return(1)') return 'alive' end)()",
                "'alive'"),
            Is("Root.Variant(Root.Variant(3)).Int", "3"),
            Fails("Root.Structure.Evaluate(Root.ScriptLanguage.Lua)",
                "Function 'Root::Structure::Evaluate' expected 2 argument(s), but 1 was provided. "
                "(Root.Structure.Evaluate(Language: Root.ScriptLanguage, Code: String))"),
            // Stylesheets: a new one has no URI of its own beyond its name; FindURI takes 1 to 3 arguments.
            Is("type(Root.Stylesheet():GetURI('ignored', 'too'))", "'string'"),
            // Without a type node nothing can stand in for a style that is not there; with one, a placeholder does.
            Is("Root.Stylesheet.FindURI('No.Such.Style') == Root.null", "true"),
            Is("Root.Resource.FindURI('Nowhere/Else') == Root.null", "true"),
            Is("Root.Stylesheet.FindURI('Styles/Missing', null, Root.Stylesheet).Name", "'Missing'"),
            Fails("Root.Stylesheet.FindURI()",
                "Function 'Root::Stylesheet::FindURI' expected 1 to 3 arguments, but 0 was provided. "
                "(Root.Stylesheet.FindURI(URI: String, Domain: Abstract = null, Type: Root.APINode = null))"),
            // Themes: identity counts, back positions count from the end, the table is a snapshot.
            Is("(function() " + themes
                    + "set:_Add_Themes(a) set:_Add_Themes(c) set:_Insert_Themes(c, b) "
                      "set:_Insert_Themes(Root.ThemeInfo(), a) local n1 = names() "
                      "local other = Root.ThemeInfo() other.Name = 'a' set:_Remove_Themes(other) local n2 = names() "
                      "set:_Remove_Themes(b) return n1 .. ' ' .. n2 .. ' ' .. names() end)()",
                "'abc abc ac'"),
            Is("(function() " + themes
                    + "set.Themes = { a, b } local back = set:_GetBackAt_Themes(0).Name set:_SetBackAt_Themes(0, c) "
                      "local t = set.Themes t[#t + 1] = a return back .. ' ' .. names() .. ' ' .. #t .. ' ' .. "
                      "set:_Size_Themes() end)()",
                "'b ac 3 2'"),
            Is("(function() " + themes
                    + "set:_Add_Themes(a) set:_InsertAt_Themes(9, b) set:_RemoveAt_Themes(-1) "
                      "local missing = set:_GetAt_Themes(5) == Root.null set:_SetAt_Themes(7, c) "
                      "return names() .. ' ' .. tostring(missing) end)()",
                "'ab true'"),
            Fails("Root.SystemThemeSet():_InsertAt_Themes(0)",
                "Function 'Root::SystemThemeSet::_InsertAt_Themes' expected 2 argument(s), but 1 was provided. "
                "(Root.SystemThemeSet._InsertAt_Themes(Index: int, Value: Root.ThemeInfo))"),
            Is("(function() local set = Root.SystemThemeSet() set:_Add_Themes(Root.ThemeInfo()) "
               "return set:_Clone():_Size_Themes() end)()",
                "1"),
            // A placeholder whose resource is gone answers an empty handle.
            Is("Root.UnloadedResource().Resource == Root.null", "true"),
            Is("Root.UnloadedResource().Resource ~= nil", "true"),
        });
}

// A script graph built from a script: nodes, entries and connections added through their array operations take the
// node as their parent; records are copied in and read back as borrowed pointers; tables are snapshots.
TEST(RootConformance, ScriptGraphs)
{
    const std::string graph = "local top, a, b = Root.ScriptNode(), Root.ScriptNode(), Root.ScriptNode() "
                              "top:_Add_Nodes(a) top:_InsertAt_Nodes(0, b) ";
    ExpectRows("script graphs",
        {
            Is("(function() " + graph
                    + "return top:_Size_Nodes() .. ' ' .. tostring(top:_GetAt_Nodes(0) == b) .. ' ' .. "
                      "tostring(a.Parent == top) .. ' ' .. tostring(b.Parent == top) end)()",
                "'2 true true true'"),
            Is("(function() " + graph
                    + "local t = top.Nodes t[#t + 1] = Root.ScriptNode() top:_Remove_Nodes(Root.ScriptNode()) "
                      "local n = top:_Size_Nodes() top:_Remove_Nodes(b) "
                      "return #t .. ' ' .. n .. ' ' .. top:_Size_Nodes() .. ' ' .. tostring(b.Parent == top) end)()",
                "'3 2 1 true'"),
            // Records: the script's own record stays apart from the stored copy.
            Is("(function() local node = Root.ScriptNode() local e = Root.ScriptNodeEntry._New() e.Node = 'Root.Math' "
               "node:_Add_Entries(e) e.Node = 'changed' local stored = node:_GetAt_Entries(0) "
               "return stored.Node .. ' ' .. tostring(stored.Parent == node) .. ' ' .. "
               "tostring(stored.NodeObject == Root.APINode.FindURI('Root.Math')) .. ' ' .. #node.Entries end)()",
                "'Root.Math true true 1'"),
            Is("(function() local node = Root.ScriptNode() local e = Root.ScriptNodeEntry._New() "
               "e:_Add_Arguments('x') e:_InsertAt_Arguments(0, 'w') e:_Remove_Arguments('x') "
               "e:_Add_Arguments('y') e:_SetBackAt_Arguments(0, 'z') "
               "return table.concat(e.Arguments, ',') .. ' ' .. e:_GetBackAt_Arguments(1) end)()",
                "'w,z w'"),
            Is("(function() local p, q = Root.ScriptNode(), Root.ScriptNode() local c = Root.ScriptConnection._New2(p, "
               "q) "
               "return tostring(c.Parent == p) .. ' ' .. tostring(c.Node == q) .. ' ' .. c.InsertGlow .. ' ' .. "
               "c.InsertSelected end)()",
                "'true true 0.0 0'"),
            Is("(function() local p, q = Root.ScriptNode(), Root.ScriptNode() local c = Root.ScriptConnection._New2(p, "
               "q) "
               "q:_Add_Connections(c) local stored = q:_GetAt_Connections(0) stored.InsertGlow = 0.5 "
               "return tostring(stored.Parent == q) .. ' ' .. q.Connections[1].InsertGlow .. ' ' .. "
               "tostring(c.Parent == p) end)()",
                "'true 0.5 true'"),
            Fails("Root.ScriptConnection._New2(Root.ScriptNode())",
                "Function 'Root::ScriptConnection::_New2' expected 2 argument(s), but 1 was provided. "
                "(Root.ScriptConnection(Parent: Root.ScriptNode, Node: Root.ScriptNode))"),
            Is("(function() local node = Root.ScriptNode() return tostring(node:_GetAt_Connections(3) == nil) .. ' ' "
               ".. node:_Size_Connections() end)()",
                "'false 0'"),
            // Descendants: each child after its own descendants; FindID and GetID count among the parent's children.
            Is("(function() " + graph
                    + "local c = Root.ScriptNode() a:_Add_Nodes(c) local all = top:GetAllNodes(1) local r = {} "
                      "for _, n in ipairs(all) do r[#r + 1] = n == c and 'c' or n == a and 'a' or n == b and 'b' or "
                      "'?' "
                      "end return table.concat(r) .. ' ' .. a:GetID(null, b) .. ' ' .. top:GetID(null, b) end)()",
                "'bca 1 -1'"),
            Fails("Root.ScriptNode():GetAllNodes()",
                "Function 'Root::ScriptNode::GetAllNodes' expected 1 argument(s), but 0 was provided. "
                "(Root.ScriptNode.GetAllNodes(All: bool))"),
            // A script: Clear makes a flow graph with one start node; an evaluation without a run returns nothing.
            Is("(function() local s = Root.Script() s:Clear() return s.Language .. ' ' .. s.RootNode:_Size_Nodes() "
               "end)()",
                "'1 1'"),
            Is("(function() local e = Root.ScriptEvaluation() e:Terminate() return e.Return.IsEmpty .. ' ' .. "
               "tostring(e:_Clone() ~= e) end)()",
                "'1 true'"),
            Is("Root.ScriptNodeProxy().ScriptNode == Root.null", "true"),
        });
}

// Property setters by family: field stores with their conversions, generated bodies that link or copy, and class
// setters that keep related fields in step.
TEST(RootConformance, SettersByFamily)
{
    ExpectRows("setters",
        {
            // Narrow integers keep their low bits; enumerations take any value.
            Is("(function() local n = Root.APINode() n.NetworkFunctionID = 65541 return n.NetworkFunctionID end)()",
                "5"),
            Is("(function() local c = Root.Color(1, 2, 3, 4) c.Red = 256 return c.Red end)()", "0"),
            Is("(function() local e = Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'x') e.Level = 9 "
               "e.Process = -1 return e.Level .. ' ' .. e.Process end)()",
                "'9 4294967295'"),
            // Children assigned: each child's parent is the node.
            Is("(function() local n, a, b = Root.APINode(), Root.APINode(), Root.APINode() n.Children = { a, b } "
               "return tostring(a.Parent == n) .. tostring(b.Parent == n) .. #n.Children end)()",
                "'truetrue2'"),
            // Boxes and rectangles: edges move one side, centres keep the size.
            Is("(function() local b = Root.Box._New() b.X = 10 b.Width = 5 b.Left = 8 local l = b.X .. ',' .. b.Width "
               "b.X = 10 b.Width = 5 b.Right = 4 return l .. ' ' .. b.Width end)()",
                "'8.0,7.0 -6.0'"),
            Is("(function() local r = Root.RectInt(10, 20, 30, 40) r.Bottom = 100 local h = r.Height "
               "r = Root.RectInt(10, 20, 30, 40) r.Left = 0 local w = r.X .. ',' .. r.Width "
               "r = Root.RectInt(10, 20, 30, 40) r.Top = 0 return h .. ' ' .. w .. ' ' .. r.Y .. ',' .. r.Height "
               "end)()",
                "'80 0,40 0,60'"),
            Is("(function() local r = Root.RectInt(0, 0, 5, 5) r.Center = Root.Vector2(10.9, -10.9) "
               "return r.X .. ',' .. r.Y end)()",
                "'8,-13'"),
            Is("(function() local r = Root.Rect(10, 20, 30, 40) r.TopRight = Root.Vector2(50, 5) "
               "return r.Width .. ',' .. r.Y .. ',' .. r.Height end)()",
                "'40.0,5.0,55.0'"),
            Fails("(function() local r = Root.Rect(10, 20, 30, 40) r.Center = 5 end)()",
                "Value of type 'Root.Vector2' expected; found: number"),
            // Values are copied in: changing the script's own value later changes nothing.
            Is("(function() local m = Root.Matrix4x4() m.M23 = 7 local info = Root.MatrixProjectionInfo._New() "
               "info.Matrix = m m.M23 = 1 return info.Matrix.M23 .. ' ' .. info.Matrix.M22 end)()",
                "'7.0 1.0'"),
            Is("(function() local n = Root.ScriptNode() local v = Root.Vector2(1, 2) n.Position = v v.X = 9 "
               "return n.Position.X end)()",
                "1.0"),
            // Script graphs: arrays assigned link their elements; the script reaches the whole subtree.
            Is("(function() local p, a, b = Root.ScriptNode(), Root.ScriptNode(), Root.ScriptNode() p.Nodes = { a, b } "
               "local c = Root.ScriptConnection._New2(a, b) p.Connections = { c } "
               "return tostring(a.Parent == p) .. tostring(b.Parent == p) .. tostring(p.Connections[1].Parent == p) "
               "end)()",
                "'truetruetrue'"),
            Is("(function() local p, a, g = Root.ScriptNode(), Root.ScriptNode(), Root.ScriptNode() p:_Add_Nodes(a) "
               "a:_Add_Nodes(g) local s = Root.Script() p.Script = s local set = g.Script == s p.Script = null "
               "return tostring(set) .. ' ' .. tostring(g.Script == Root.null) end)()",
                "'true true'"),
            Is("(function() local e = Root.ScriptNodeEntry._New() e.NodeObject = Root.APINode.FindURI('Root.Math') "
               "local uri = e.Node e.NodeObject = null return uri .. '|' .. e.Node end)()",
                "'Root.Math|'"),
            // Streams: size and position.
            Is("(function() local s = Root.StreamMemory._New() s:WriteString('0123456789') s.Size = 4 local a = s.Seek "
               "s.Size = 20 return a .. ' ' .. s.Seek .. ' ' .. s.Size end)()",
                "'4 4 20'"),
            Is("(function() local s = Root.StreamMemory._New() s.Data = 'hello' return s.Size end)()", "5"),
            // Times: totals in nanoseconds, truncated toward zero.
            Is("(function() local t = Root.Time._New() t.TotalSeconds = 1.5 local a = t.Value t.TotalNanoseconds = "
               "-2.9 "
               "local b = t.Value t.Value = 0 t.Days = 2 return a .. ' ' .. b .. ' ' .. t.Value end)()",
                "'1500000000 -2 172800000000000'"),
            Fails("(function() local t = Root.Timer() t.Interval = 5 end)()",
                "Value of type 'Root.Time' expected; found: number"),
            // Variants: a typed setter makes the variant of that type.
            Is("(function() local v = Root.Variant._New() v.Int = 2^32 + 5 local a = v.Int v.Byte = 300 local b = "
               "v.Byte "
               "v.Short = 70000 return a .. ' ' .. b .. ' ' .. v.Short end)()",
                "'5 44 4464'"),
            Is("(function() local v = Root.Variant('text') v.Int = 7 return v.Int .. ' ' .. v.Flags end)()", "'7 0'"),
            // Vectors: Length scales the direction; a zero vector stays zero.
            Is("(function() local v = Root.Vector2(6, 8) v.Length = 5 local z = Root.Vector2(0, 0) z.Length = 5 "
               "return v.X .. ',' .. v.Y .. ' ' .. z.X .. ',' .. z.Y end)()",
                "'3.0,4.0 0.0,0.0'"),
            Is("(function() local w = Root.WaitCallback._New() w.ResetLine = 2^32 + 3 w.Delay = 0.1 "
               "return w.ResetLine .. ' ' .. w.Delay end)()",
                "'3 0.1'"),
            // A list holding an empty handle is refused whole; a node never holds itself or a node above it.
            Fails("(function() local n = Root.APINode() n.Children = { Root.APINode(), null } end)()",
                "Unexpected null pointer of type: Root.APINode"),
            Is("(function() local n, a = Root.APINode(), Root.APINode() n.Children = { a } a.Children = { n } "
               "n.Children = { n } return #a.Children .. ' ' .. #n.Children .. ' ' .. tostring(a.Parent == n) end)()",
                "'0 1 true'"),
            Fails("(function() local n = Root.ScriptNode() n.Nodes = { null } end)()",
                "Unexpected null pointer of type: Root.ScriptNode"),
            Is("(function() local p, c = Root.ScriptNode(), Root.ScriptNode() p:_Add_Nodes(c) c:_Add_Nodes(p) "
               "c:_InsertAt_Nodes(0, c) p:_SetAt_Nodes(0, p) c.Nodes = { p } p.Script = Root.Script() "
               "return c:_Size_Nodes() .. ' ' .. tostring(p:_GetAt_Nodes(0) == c) .. ' ' .. #p:GetAllNodes(1) end)()",
                "'0 true 1'"),
            Fails("Root.Log._Set_Entries()",
                "Setter function 'Root::Log::Entries' expected 1 argument, but 0 was provided. (Root.Log.Entries: "
                "Root.LogEntry[])"),
        });
}

// The classes a script meets less often, one row per shape: maps, array values, tweens, file and variant streams,
// raw resources, font and image parameters, plug-ins and editor tools.
TEST(RootConformance, MapsArraysStreamsAndRecords)
{
    ExpectRows("records",
        {
            Is("(function() local m = Root.MapStringInt() m:Set('a', 2^32 + 7) m:Set('b', -1) "
               "return m:Get('a') .. ' ' .. m:Get('zz') .. ' ' .. m.Size .. ' ' .. m:Exists('b') .. m:Exists('c') "
               "end)()",
                "'7 -1 2 10'"),
            Is("(function() local m = Root.MapStringString() m:Set('k', 'v') m:Clear() return m.Size .. m:Get('k') "
               "end)()",
                "'0'"),
            Fails("Root.MapStringInt():Set('a')",
                "Function 'Root::MapStringInt::Set' expected 2 argument(s), but 1 was provided. "
                "(Root.MapStringInt.Set(Key: String, Value: int))"),
            // An array value keeps nothing: every operation is empty, every read empty.
            Is("(function() local a = Root.ArrayValue() a:Add(Root.Variant(1)) a:Set({ Root.Variant(5) }) "
               "a:InsertAt(0, Root.Variant(0)) return a.Size .. ' ' .. a:GetAt(0).IsEmpty .. ' ' .. "
               "a:Search(Root.Variant(1)) .. ' ' .. a:Contains(Root.Variant(1)) .. ' ' .. a:Mid(0, 1).IsEmpty end)()",
                "'0 1 0 0 1'"),
            Is("Root.Array.Search({ 4, 5, 6 }, 5) .. ' ' .. Root.Array.Search({ 4, 5, 6 }, 7)", "'1 -1'"),
            // A tween runs from its start to its end over its total time.
            Is("(function() local t = Root.Tween(0, 10, 2) return t:Valid() .. ' ' .. t.Start .. ' ' .. t.End .. ' ' "
               ".. t.TimeTotal .. ' ' .. math.type(t:Step()) end)()",
                "'1 0.0 10.0 2.0 float'"),
            Is("(function() local t = Root.Tween._New() t.TimeTotal = 0.1 return t.TimeTotal end)()",
                "0.10000000149011612"),
            // File streams in the project's folder; a variant stream counts its items.
            Is("(function() local f = Root.StreamFile('row.bin', 1) f:WriteInt(12345) f:WriteString('tail') f:Close() "
               "local g = Root.StreamFile._New() local opened = g:Open('row.bin', 0) local v = g:ReadInt() "
               "local s = g:ReadString() g:Close() return opened .. ' ' .. v .. ' ' .. s end)()",
                "'1 12345 tail'"),
            Is("Root.StreamFile._New():Open('no/such/folder/file.bin', 0)", "0"),
            Is("(function() local s = Root.StreamVariants() s:WriteInt(3) s:WriteString('x') s.Seek = 1 "
               "return #s.Variants .. ' ' .. s:ReadString() .. ' ' .. s.RawSeek end)()",
                "'2 x 2'"),
            Is("(function() local r = Root.Raw() local d = Root.StreamMemory._New() d:WriteString('abc') r.Data = d "
               "d:WriteString('more') return r.Data.Size end)()",
                "7"),
            // Parameters records: fields set and read; a font's parameters are copied in.
            Is("(function() local p = Root.FontParameters._New() p.Family = 'Sans' p.Size = 12 p.Bold = 2 p.Outline = "
               "0.5 "
               "return p.Family .. ' ' .. p.Size .. ' ' .. p.Bold .. ' ' .. p.Outline .. ' ' .. p.Italics end)()",
                "'Sans 12 1 0.5 0'"),
            Is("(function() local f = Root.Font() local p = Root.FontParameters._New() p.Family = 'Serif' f.Parameters "
               "= p "
               "p.Family = 'Mono' return f.Parameters.Family end)()",
                "'Serif'"),
            Is("(function() local p = Root.ImageParameters._New() p.Crop = Root.Rect(1, 2, 3, 4) p.Scale = "
               "Root.Vector2(2, 3) "
               "p.TintColor = Root.Color(10, 20, 30, 40) return p.Crop.Width .. ' ' .. p.Scale.Y .. ' ' .. "
               "p.TintColor.Alpha .. ' ' .. tostring(p.BlendingImage == Root.null) end)()",
                "'3.0 3.0 40 true'"),
            // Plug-ins: the loaded Root plug-in by its URI; lists copied in and out.
            Is("Root.Plugin.FindURI('Root'):GetURI()", "'Root'"),
            Is("(function() local p = Root.Plugin() p.Keywords = { 'a', 'b' } local k = p.Keywords k[3] = 'c' "
               "return #p.Keywords .. ' ' .. table.concat(p.Keywords, ',') end)()",
                "'2 a,b'"),
            Is("(function() local t = Root.EditorToolbarTool() t.ReferenceTypes = { Root.APINode.FindURI('Root.Image') "
               "} "
               "t.TooltipText = 'tip' return #t.ReferenceTypes .. ' ' .. t.TooltipText .. ' ' .. "
               "tostring(t.ReferenceTypes[1] == Root.APINode.FindURI('Root.Image')) end)()",
                "'1 tip true'"),
            Is("(function() local m = Root.Model() m.AuxPaths = { 'a.png' } local i = Root.Image() m:_Add_AuxImages(i) "
               "return #m.AuxPaths .. ' ' .. m:_Size_AuxImages() end)()",
                "'1 1'"),
        });
}

// Resources, their formats and stylesheet rules from a script: formats added to a resource point back at it,
// format classes answer their fixed priorities and filters, rules hold copies of the records given to them.
TEST(RootConformance, ResourcesFormatsAndStylesheetRules)
{
    ExpectRows("resources",
        {
            // A resource without formats has nothing left to load: Finished reads 1.
            Is("(function() local r = Root.Resource() return r.ID .. r.AutoLoad .. r.LinkedEditor .. r.Finished .. ' ' "
               "..  r:_Size_Formats() .. r:_Size_Tags() .. r:_Size_Intents() .. #r.Formats .. ' ' .. "
               "tostring(r.ParentResource == Root.null) .. ' ' .. r.Name .. '|' end)()",
                "'0001 0000 true |'"),
            Is("(function() local r = Root.Resource() local f, g = Root.RFNull(), Root.RFNull() r:_Add_Formats(f) "
               "r:_Insert_Formats(f, g) r:_RemoveAt_Formats(1) return r:_Size_Formats() .. ' ' .. "
               "tostring(r:_GetAt_Formats(0) == g) .. ' ' .. tostring(g.Resource == r) .. ' ' .. "
               "tostring(f.Resource == r) end)()",
                "'1 true true true'"),
            Fails("Root.Resource():_Add_Formats(null)", "Unexpected null pointer of type: Root.ResourceFormat"),
            Is("(function() local r = Root.Resource() r.Tags = { 'a', 'b', 'a' } r:_Remove_Tags('a') "
               "r:_InsertAt_Tags(2, 'z') r:_Insert_Tags('nope', 'x') return table.concat(r.Tags, ',') .. ' ' .. "
               "r:_GetBackAt_Tags(0) end)()",
                "'b,a,z z'"),
            Is("(function() local r = Root.Resource() r.ID = 2^32 + 1 r.AutoLoad = 2 return r.ID .. ' ' .. r.AutoLoad "
               "end)()",
                "'1 1'"),
            Fails("Root.Resource():FindFormat()",
                "Function 'Root::Resource::FindFormat' expected 1 argument(s), but 0 was provided. "
                "(Root.Resource.FindFormat(Type: Root.APINode))"),
            Fails("Root.Resource():ConvertFormat(null, 1, 2)",
                "Function 'Root::Resource::ConvertFormat' expected 1 to 2 arguments, but 3 was provided. "
                "(Root.Resource.ConvertFormat(Type: Root.APINode, Flag: bool = false))"),
            // Format classes: fixed answers.
            Is("(function() local f = Root.RFNull() return f:GetPriority(Root.APINode.FindURI('Root.Image'), 1) .. ' ' "
               ".. f:CanImport(null) .. f:CanExport(null) .. ' ' .. f.FileFilters .. '|' end)()",
                "'100001 00 |'"),
            Fails("Root.RFNull():GetPriority(null)",
                "Function 'Root::RFNull::GetPriority' expected 2 argument(s), but 1 was provided. "
                "(Root.RFNull.GetPriority(Type: Root.APINode, Flag: bool))"),
            Is("Root.RFStylesheet().FileFilters", "'Cascading Stylesheet Files (*.css)|*.css|'"),
            Is("Root.RFStylesheet():GetPriority(null, 0) .. ' ' .. Root.RFStylesheet():Export(null)", "'1 0'"),
            Is("(function() local f = Root.RFFilenames() return f.Exists .. ' ' .. f:_Size_Files() .. ' ' .. #f.Files "
               "end)()",
                "'1 0 0'"),
            Is("(function() local f = Root.RFFilenames() f:_Add_Files(Root.ResourceFilename()) local c = f:_Clone() "
               "c:_Clear_Files() return f:_Size_Files() .. ' ' .. c:_Size_Files() end)()",
                "'1 0'"),
            // Stylesheet rules: records are copied in; selectors compare by value.
            Is("(function() local sel = Root.ResourceStylesheetRuleSelector() sel.Text = 'Button' sel.Mode = 1 "
               "local set = Root.ResourceStylesheetRuleSelectorSet() set:_Add_Selectors(sel) sel.Text = 'changed' "
               "local twin = Root.ResourceStylesheetRuleSelector() twin.Text = 'Button' twin.Mode = 1 "
               "local first = Root.ResourceStylesheetRuleSelector() first.Text = 'First' set:_Insert_Selectors(twin, "
               "first) "
               "return set:_Size_Selectors() .. ' ' .. set:_GetAt_Selectors(0).Text .. ' ' .. "
               "set:_GetBackAt_Selectors(0).Text .. ' ' .. set:_GetBackAt_Selectors(0).Mode end)()",
                "'2 First Button 1'"),
            Is("(function() local d = Root.ResourceStylesheetRuleDeclaration() d.Property = { 'Size', 'X', 'Size' } "
               "d:_Remove_Property('Size') d:_InsertAt_Property(2, 'Y') local t = d.Property t[1] = 'no' "
               "return table.concat(d.Property, ',') end)()",
                "'X,Size,Y'"),
            Is("(function() local rule = Root.ResourceStylesheetRule() local d = "
               "Root.ResourceStylesheetRuleDeclaration() "
               "d.Value = Root.Variant(5) rule:_Add_Declarations(d) rule.Declarations[1].Value = Root.Variant(6) "
               "local s = Root.RFStylesheet() s:_Add_Rules(rule) return rule:_GetAt_Declarations(0).Value.Int .. ' ' "
               ".. "
               "s:_Size_Rules() .. ' ' .. tostring(Root.ResourceStylesheetRuleSelector().Type == Root.null) end)()",
                "'6 1 true'"),
        });
}

// A project script runs row by row: a local declared at its top level with several names, or a one-line local
// function, is a variable of the script like any other local.
TEST(RootConformance, TopLevelLocalsOfAProjectScript)
{
    const std::string code = "local ok, problem = pcall(error, 'boom', 0)\n"
                             "local a, b = 1, 2\n"
                             "local function twice(x) return x * 2 end\n"
                             "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'LOCALS ' .. "
                             "tostring(ok) .. ' ' .. problem .. ' ' .. a .. b .. ' ' .. twice(21)))\n";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("LOCALS false boom 12 42"), std::string::npos) << result.log;
}
