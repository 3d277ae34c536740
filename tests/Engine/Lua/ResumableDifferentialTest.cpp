// Differential runs: generated programs run once straight through Debian's lua5.3 and once through the engine with
// pauses at random places; the final values must agree.
#include "Engine/ResumableTestSupport.h"
#include "Engine/TranscriberFixture.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

namespace ResumableTest {

namespace {

// Every program ends by reporting its variables, kind and value, in one line.
const char* const kReport = "report(math.type(i1) .. i1 .. ' ' .. math.type(i2) .. i2 .. ' ' .. math.type(i3) .. i3 .. "
                            "' ' .. math.type(f1) .. f1 .. ' ' .. tostring(b1) .. ' ' .. s1 .. ' ' .. tostring(n1))";

const char* const kDeclarations = "local i1 = 1\nlocal i2 = 2\nlocal i3 = 3\nlocal f1 = 0.5\nlocal b1 = false\n"
                                  "local s1 = 'a'\nlocal n1 = nil\nlocal c1 = 0\nlocal c2 = 0\nlocal c3 = 0\n";

// The straight run: the same text, with hold() doing nothing and report() printing.
String RunLuaInterpreter(const String& program)
{
    char path[] = "/tmp/qen-resumable-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return "(no temporary file)";
    close(descriptor);
    {
        std::ofstream file(path);
        file << "local function hold() end\nlocal function report(text) io.write(text) end\n" << program << "\n";
    }
    const String output = Capture("lua5.3 " + String(path));
    unlink(path);
    return output;
}

// Programs of a structured subset: locals declared once at the top, if/elseif/else, while and
// repeat loops with counters, break and forward goto on lines of their own, hold() as the wait.
class ProgramGenerator {
public:
    explicit ProgramGenerator(uint32_t seed)
        : m_random(seed)
    {
    }

    String Generate()
    {
        m_text = kDeclarations;
        m_labels = 0;
        Block(0, false);
        m_text += kReport;
        return m_text;
    }

private:
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }
    void Line(int depth, const String& text) { m_text += String(size_t(depth) * 2, ' ') + text + "\n"; }

    String IntVar() { return "i" + std::to_string(1 + Pick(3)); }
    String Divisor() { return "(" + IntVar() + " % 5 + 1)"; }
    String IntExpr()
    {
        switch (Pick(6)) {
        case 0:
            return std::to_string(Pick(20) - 5);
        case 1:
            return IntVar() + " + " + IntVar();
        case 2:
            return IntVar() + " - " + std::to_string(Pick(4));
        case 3:
            return IntVar() + " * " + std::to_string(Pick(3));
        case 4:
            return IntVar() + " // " + Divisor();
        default:
            return IntVar() + " % " + Divisor();
        }
    }
    String FloatExpr()
    {
        switch (Pick(3)) {
        case 0:
            return "f1 * 0.5 + " + IntVar();
        case 1:
            return IntVar() + " / " + Divisor();
        default:
            return "f1 - 1.25";
        }
    }
    String BoolExpr()
    {
        switch (Pick(5)) {
        case 0:
            return IntVar() + " < " + IntVar();
        case 1:
            return IntVar() + " == " + std::to_string(Pick(6));
        case 2:
            return "not b1";
        case 3:
            return "b1 and " + IntVar() + " > 2";
        default:
            return "f1 >= " + IntVar();
        }
    }
    String Assignment()
    {
        switch (Pick(7)) {
        case 0:
        case 1:
        case 2:
            return IntVar() + " = " + IntExpr();
        case 3:
            return "f1 = " + FloatExpr();
        case 4:
            return "b1 = " + BoolExpr();
        case 5:
            return "s1 = string.sub(s1 .. " + IntVar() + ", -8)";
        default:
            return Pick(2) ? "n1 = nil" : "n1 = " + IntVar();
        }
    }

    // insideLoop allows break.
    void Block(int depth, bool insideLoop)
    {
        const int statements = 1 + Pick(depth == 0 ? 6 : 3);
        for (int i = 0; i < statements; ++i)
            Statement(depth, insideLoop);
    }

    void Statement(int depth, bool insideLoop)
    {
        const int choice = Pick(depth >= 3 ? 3 : 8);
        if (choice <= 1) {
            Line(depth, Assignment());
        } else if (choice == 2) {
            Line(depth, "hold()");
        } else if (choice == 3) {
            Line(depth, "if " + BoolExpr() + " then");
            Block(depth + 1, insideLoop);
            if (Pick(2)) {
                Line(depth, "elseif " + BoolExpr() + " then");
                Block(depth + 1, insideLoop);
            }
            if (Pick(2)) {
                Line(depth, "else");
                Block(depth + 1, insideLoop);
            }
            Line(depth, "end");
        } else if (choice == 4 || choice == 5) {
            const String counter = "c" + std::to_string(1 + std::min(depth, 2));
            const String limit = std::to_string(1 + Pick(4));
            Line(depth, counter + " = 0");
            if (choice == 4) {
                Line(depth, "while " + counter + " < " + limit + " do");
                Line(depth + 1, counter + " = " + counter + " + 1");
                Block(depth + 1, true);
                Line(depth, "end");
            } else {
                Line(depth, "repeat");
                Line(depth + 1, counter + " = " + counter + " + 1");
                Block(depth + 1, true);
                Line(depth, "until " + counter + " >= " + limit);
            }
        } else if (choice == 6 && insideLoop) {
            Line(depth, "if " + BoolExpr() + " then");
            Line(depth + 1, "break");
            Line(depth, "end");
        } else {
            const String label = "skip" + std::to_string(++m_labels);
            Line(depth, "if " + BoolExpr() + " then");
            Line(depth + 1, "goto " + label);
            Line(depth, "end");
            Line(depth, Assignment());
            Line(depth, "::" + label + "::");
        }
    }

    std::mt19937 m_random;
    String m_text;
    int m_labels = 0;
};

class ResumableDifferential : public LuaTest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        InstallHelpers(State());
        Root::SystemInfo::WaitCallbacks.clear();
    }
    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        LuaFixture::TearDown();
    }

    String RunResumable(const String& program)
    {
        Reports().clear();
        Run(program);
        ResumeAll();
        String joined;
        for (const String& report : Reports())
            joined += report;
        return joined;
    }

    void ExpectSameResult(const String& program)
    {
        const String expected = RunLuaInterpreter(program);
        ASSERT_FALSE(expected.empty()) << program;
        ASSERT_EQ(expected.find("lua5.3:"), String::npos) << expected << "\n" << program;
        EXPECT_EQ(RunResumable(program), expected) << program << "\n" << m_log.Text();
    }
};

TEST_F(ResumableDifferential, HandWrittenProgramsAgreeWithTheInterpreter)
{
    const char* const bodies[] = {
        // Nested loops with a break out of the inner one and waits in both.
        "while c1 < 4 do\n  c1 = c1 + 1\n  c2 = 0\n  repeat\n    c2 = c2 + 1\n    hold()\n    i1 = i1 + c2\n"
        "    if i1 > 12 then\n      break\n    end\n  until c2 >= 3\n  hold()\n  s1 = s1 .. c1\nend\n",
        // An elseif chain inside a loop, with a wait in each branch.
        "while c1 < 6 do\n  c1 = c1 + 1\n  if c1 % 3 == 0 then\n    hold()\n    i2 = i2 * 2\n  elseif c1 % 3 == 1 "
        "then\n    f1 = f1 + 0.25\n    hold()\n  else\n    b1 = not b1\n  end\nend\n",
        // Forward goto past a statement, twice.
        "i3 = 10\nif i3 > 5 then\n  goto skip\nend\ni3 = 0\n::skip::\nhold()\nif i3 < 5 then\n  goto done\nend\n"
        "n1 = i3 // 3\n::done::\n",
        // Values of every kind set before and changed after waits.
        "b1 = true\nhold()\nf1 = i1 / 4\nhold()\ns1 = 'text'\nn1 = 3\nhold()\nn1 = nil\ni1 = 1 << 40\n",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        ExpectSameResult(String(kDeclarations) + body + kReport);
    }
}

// Tests that compare numbers, with the operands of every kind a comparison meets: integers and floats on either side,
// names on both, numerals Lua reads as floats, a table whose metamethod decides, in if, while and until rows.
TEST_F(ResumableDifferential, ComparisonTestsAgreeWithTheInterpreter)
{
    const std::pair<const char*, const char*> cases[] = {
        { "local n = 2", "n < 3" },
        { "local n = 3", "n < 3" },
        { "local n = 3", "n <= 3" },
        { "local n = 3", "n >= 4" },
        { "local n = 5", "n > 4" },
        { "local n = 5", "n == 5" },
        { "local n = 5", "n ~= 5" },
        { "local n = 5.0", "n == 5" },
        { "local n = 2.5", "n < 3" },
        { "local n = 2.5", "n > 2" },
        { "local n = 2^53", "n > 9007199254740991" },
        { "local n = 2^63", "n > 1" },
        { "local n = -0.0", "n == 0" },
        { "local n = 3", "n < 2.5" },
        { "local n = math.mininteger", "n < 0" },
        { "local n = math.maxinteger", "n > 922337203685477580" },
        { "local n = 1", "n < 99999999999999999999" },
        { "local n = 16", "n == 0x10" },
        { "local n = 1", "n < 1e1" },
        { "local a, b = 4, 7", "a<b" },
        { "local a, b = 4, 7", "7 > a" },
        { "local a, b = 7, 7", "a ~= b" },
        { "local n = 3", "n == n" },
        { "local n\nn = 2", "n < 3" },
        { "local n = setmetatable({}, { __lt = function() report('lt ') return true end })", "n < 3" },
        { "local n = setmetatable({}, { __le = function() report('le ') return false end })", "2 <= n" },
    };
    for (const auto& [setup, condition] : cases) {
        const String program = String(setup) + "\nif " + condition + " then\n  report('then')\nelse\n  report('else')\n"
            + "end\nlocal k = 0\nwhile k < 3 do\n  k = k + 1\nend\nrepeat\n  k = k + 1\nuntil k >= 6\nreport(' ' .. k)";
        SCOPED_TRACE(program);
        ExpectSameResult(program);
        ExpectSameResult(program);
    }
    // A comparison Lua refuses fails the script with Lua's own message.
    const String refused = "local n = '2'\nif n < 3 then\n  report('then')\nend";
    EXPECT_NE(RunLuaInterpreter(refused).find("attempt to compare string with number"), String::npos);
    RunResumable(refused);
    EXPECT_TRUE(
        m_log.Contains(Root::Enum_LogLevel::E_Error, "Lua error: (Script):2: attempt to compare string with number"))
        << m_log.Text();
}

TEST_F(ResumableDifferential, GeneratedProgramsAgreeWithTheInterpreter)
{
    std::map<String, int> covered;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ProgramGenerator generator(seed);
        const String program = generator.Generate();
        for (const char* construct : { "hold()", "break", "goto ", "elseif ", "else\n", "repeat", "while " })
            covered[construct] += program.find(construct) != String::npos;
        ExpectSameResult(program);
        if (HasFatalFailure())
            return;
    }
    // The seeds reach every construct of the subset.
    for (const auto& [construct, programs] : covered)
        EXPECT_GE(programs, 5) << construct;
}

// The forms of local statements Lua 5.3 has, with values of every Lua kind kept across waits: several names with
// fewer values, names without values, a comment or a semicolon after the names, a one-line function, a closure over
// a table and two names for one table.
TEST_F(ResumableDifferential, LocalFormsAgreeWithTheInterpreter)
{
    const char* const program
        = "local ok, problem = pcall(error, 'boom', 0)\n"
          "local a, b\n"
          "local p, q = 1\n"
          "local n -- a note = with an equals sign\n"
          "local c; c = 3\n"
          "local t = {1, 2}\n"
          "local u = t\n"
          "local function twice(x) return x * 2 end\n"
          "local count = function() return #t end\n"
          "hold()\n"
          "u[3] = twice(c)\n"
          "a = 'set'\n"
          "hold()\n"
          "if rawequal(t, u) then\n"
          "  n = count()\n"
          "end\n"
          "report(tostring(ok) .. problem .. ' ' .. a .. tostring(b) .. ' ' .. p .. tostring(q) .. "
          "' ' .. n .. ' ' .. t[3])";
    ExpectSameResult(program);
}

} // namespace

} // namespace ResumableTest

namespace ResumableTest {

namespace {

// A return ends the whole script wherever it stands, as it ends a Lua chunk: inside branches and loops, with and
// without values, before and after waits.
TEST_F(ResumableDifferential, AReturnAtAnyDepthEndsTheScriptAsInTheInterpreter)
{
    const char* const bodies[] = {
        "if i1 > 0 then\n  report('then ')\n  return\nend\nreport('after')\n",
        "if i1 > 0 then\n  hold()\n  report('then ')\n  return 5\nend\nreport('after')\n",
        "if i1 < 0 then\n  report('then ')\nelse\n  report('else ')\n  return\nend\nreport('after')\n",
        "if i1 < 0 then\n  i2 = 0\nelseif i1 == 1 then\n  report('elseif ')\n  return;\nend\nreport('after')\n",
        "if i1 > 0 then\n  report('then ')\n  return -- done here\nend\nreport('after')\n",
        "while c1 < 5 do\n  c1 = c1 + 1\n  hold()\n  if c1 == 3 then\n    report(c1)\n    return\n  end\nend\n"
        "report('after')\n",
        "repeat\n  c1 = c1 + 1\n  if c1 == 2 then\n    if i2 == 2 then\n      report('inner ')\n      return i2\n"
        "    end\n  end\nuntil c1 >= 4\nreport('after')\n",
        "while c1 < 3 do\n  c1 = c1 + 1\n  if c1 == 2 then\n    while c2 < 3 do\n      c2 = c2 + 1\n      hold()\n"
        "      if c2 == 2 then\n        report(c1 .. c2)\n        return\n      end\n    end\n  "
        "end\nend\nreport('after')\n",
        "local returned = 0\nif i1 > 5 then\n  return\nend\nreport('not taken ')\nreturned = 1\nreport(returned)\n",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        ExpectSameResult(String(kDeclarations) + body);
    }
}

} // namespace

} // namespace ResumableTest

namespace ResumableTest {

namespace {

// Names that only begin like a keyword are ordinary names: their rows run, beside the real keywords' rows, with
// waits between them, and the program ends as it does in the interpreter.
TEST_F(ResumableDifferential, NamesThatBeginLikeKeywordsAgreeWithTheInterpreter)
{
    const char* const program
        = "local endTime, repeats, breakCount, elsewhere, untilNow = 5, 0, 0, 1, 0\n"
          "local iffy, whileX, gotoX, localValue, returned = 0, 0, 0, 0, 0\n"
          "local ending = function(x) return x + 1 end\n"
          "while c1 < 3 do\n"
          "  c1 = c1 + 1\n"
          "  endTime = endTime + 10\n"
          "  hold()\n"
          "  repeats = repeats + 1\n"
          "  if c1 == 2 then\n"
          "    breakCount = breakCount + 1\n"
          "  else\n"
          "    elsewhere = elsewhere * 2\n"
          "  end\n"
          "end\n"
          "ending(1)\n"
          "repeat\n"
          "  hold()\n"
          "  untilNow = untilNow + 1\n"
          "  if untilNow > 2 then\n"
          "    break\n"
          "  end\n"
          "  breakCount = breakCount + 10\n"
          "until false\n"
          "iffy = ending(iffy)\n"
          "whileX = 3\n"
          "gotoX = whileX + 1\n"
          "localValue = gotoX * 2\n"
          "returned = localValue + 1\n"
          "report(endTime .. ' ' .. repeats .. ' ' .. breakCount .. ' ' .. elsewhere .. ' ' .. untilNow .. ' ' .. "
          "iffy .. ' ' .. whileX .. ' ' .. gotoX .. ' ' .. localValue .. ' ' .. returned .. ' ' .. ending(9))";
    ExpectSameResult(String(kDeclarations) + program);
}

} // namespace

} // namespace ResumableTest
