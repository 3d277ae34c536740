// The expression transcriber: Lua and native texts of expressions, checked by luac, lua5.3 and g++, and
// the exact error reports.
#include "TranscriberFixture.h"

#include "Engine/ScriptTranscriberInternal.h"

namespace {

// lua is the exact text expected, value what print shows for it, without the line break, once it
// runs with the variables set further down.
struct LuaCase {
    const char* expression;
    const char* lua;
    const char* value;
};

} // namespace

class ScriptTranscriber : public TranscriberFixture {
protected:
    void SetUp() override
    {
        // An override replaces the SetUp of the base class, and GoogleTest does not call that one
        // by itself, so it is called here, ahead of the declarations.
        TranscriberFixture::SetUp();
        // These give names and types only; a script that is run sets the values itself. The types
        // steer the conversions: a double assigned to the int x goes through math.floor.
        AddVariable("x", "int");
        AddVariable("d", "double");
        AddVariable("f", "bool");
        AddVariable("s", "String");
    }
};

TEST_F(ScriptTranscriber, WritesValueExpressionsAsLuaThatEvaluates)
{
    // Truth values are the numbers 1 and 0. In Lua 0 counts as true, so each operand of a logical
    // operator is compared with 0 first and the outcome turned back by "and 1 or 0": for !f with f
    // at 0, f ~= 0 is false, not makes it true, and the result is 1. A single = compares here,
    // because a value is asked for. Lua 5.3 prints floats with a fraction, hence 1024.0 for the
    // power. In DivideInt(d, 2) math.floor turns 2.5 into the integer 2, so 1 is printed and not
    // 1.0.
    const LuaCase cases[] = {
        { "1 + 2", "((1) + (2))", "3" },
        { "1 + 2.5", "((1) + (2.5))", "3.5" },
        { "7 / 2", "(7 / 2)", "3.5" },
        { "x < 5", "(((x) < (5)) and 1 or 0)", "1" },
        { "x = 3", "(((x) == (3)) and 1 or 0)", "1" },
        { "x == 3 && d >= 1.5",
            "((((((x) == (3)) and 1 or 0)) ~= 0 and ((((d) >= (1.5)) and 1 or 0)) ~= 0) and 1 or 0)", "1" },
        { "x != 3 || f", "((((((x) ~= (3)) and 1 or 0)) ~= 0 or (f) ~= 0) and 1 or 0)", "0" },
        { "!f", "((not ((f) ~= 0)) and 1 or 0)", "1" },
        { "-x", "(-((x)))", "-3" },
        { "x * d - 1", "((((x) * (d))) - (1))", "6.5" },
        { "\"ab\" & x", "(\"ab\") .. (x)", "ab3" },
        { "x ? 1 : 2.5", "((x ~= 0) and 1 or 2.5)", "1" },
        { "Math.Sine(0)", "math.sin(0)", "0.0" },
        { "Math.Tangent(0)", "math.tan(0)", "0.0" },
        { "Math.DivideInt(7, 2)", "(7 // 2)", "3" },
        { "Math.DivideInt(d, 2)", "(math.floor(d) // 2)", "1" },
        { "Math.ModulusInt(7, 3)", "(7 % 3)", "1" },
        { "Math.Add(\"3\", 1)", "((tonumber(\"3\")) + (1))", "4" },
        { "Math.PowerOf(2, 10)", "(2 ^ 10)", "1024.0" },
        { "Math.Maximum(x, 7)", "math.max(x, 7)", "7" },
        { "Math.Clamp(x, 0, 2)", "math.max(0, math.min(2, x))", "2" },
        { "Math.BitNot(x)", "~(x)", "-4" },
        { "Math.BitXor(x, 1)", "(x ~ 1)", "2" },
        { "Math.Absolute(-2)", "math.abs((-((2))))", "2" },
        { "Structure.Not(0)", "((not ((0) ~= 0)) and 1 or 0)", "1" },
        { "Structure.IIf(1, 2, 3)", "((1 ~= 0) and 2 or 3)", "2" },
        { "Structure.Xor(1, 0)", "((((1) ~= 0) == not ((0) ~= 0)) and 1 or 0)", "1" },
        { "Structure.Compare(1, Structure.CompareOperation.LessThan, 2)", "(((1) < (2)) and 1 or 0)", "1" },
        { "Array.Size(Array.Make(1, 2, 3))", "#{1, 2, 3}", "3" },
        { "Array.Make()", "{}", "table" },
        { "s = \"a=b\"", "(((s) == (\"a==b\")) and 1 or 0)", "0" },
        { "\"t\\n\"", "\"t\\x0a\"", "t\n" },
        { "x <= 3", "(((x) <= (3)) and 1 or 0)", "1" },
        { "-null", "(-(((Root.Structure.PointerValid(null) ~= 0 and 1 or 0))))", "0" },
    };
    for (const LuaCase& c : cases) {
        SCOPED_TRACE(c.expression);
        const String lua = Transcribe(c.expression);
        EXPECT_EQ(lua, c.lua);
        // Compiled on its own first: a syntax error then shows as the compiler's message, not just
        // as odd output of the run.
        EXPECT_EQ(CompileLua("return " + lua), "");
        // f is set to 0 and not to false, as the texts compare it with 0. A table would print as
        // an address that changes from run to run, so its type name is printed instead.
        const String printed = RunLua("x, d, f, s = 3, 2.5, 0, 'q'\nlocal v = " + lua
            + "\nif type(v) == 'table' then print('table') else print(v) end");
        EXPECT_EQ(printed, String(c.value) + "\n");
    }
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(ScriptTranscriber, WritesStatementsAsAssignments)
{
    // With false as second argument the text is a statement, and = assigns instead of comparing.
    // The right side is converted to the type of the variable on the left.
    EXPECT_EQ(Transcribe("x = 3", false), "x = 3");
    EXPECT_EQ(Transcribe("x = d", false), "x = math.floor(d)");
    EXPECT_EQ(Transcribe("d = \"2\"", false), "d = tonumber(\"2\")");
    EXPECT_EQ(Transcribe("Return(x + 1)", false), "return(((x) + (1)))");
    EXPECT_EQ(Transcribe("LoopBreak()", false), "break");
    // Runs the return inside a function, so that its value can be printed: x is 1, which makes 2.
    EXPECT_EQ(
        RunLua("local x = 1\nlocal function f()\n" + Transcribe("Return(x + 1)", false) + "\nend\nprint(f())"), "2\n");
}

TEST_F(ScriptTranscriber, WritesNativeTextThatCompiles)
{
    // std::max and std::clamp deduce a single type from all their arguments, so a mix of int and
    // double in one call would not compile. That is why Clamp casts its bounds to the type of d.
    const struct {
        const char* expression;
        bool isValue;
        const char* native;
    } cases[] = {
        { "x < 5", true, "((x) < (5))" },
        { "!f", true, "!(f)" },
        { "x == 3 && d >= 1.5", true, "((((x) == (3))) && (((d) >= ((double)(1.5)))))" },
        { "x ? 1 : 2.5", true, "((bool)(x) ? (double)(1):(double)(2.5))" },
        { "Math.DivideInt(7, 2)", true, "(7 / 2)" },
        { "Math.Sine(d)", true, "sin(d)" },
        { "Math.Maximum(x, 7)", true, "std::max(x, 7)" },
        { "Math.Clamp(d, 0.5, 2.5)", true, "std::clamp(d, (double)(0.5), (double)(2.5))" },
        { "Math.PowerOf(2, 3)", true, "pow((double)(2), (double)(3))" },
        { "\"ab\" & s", true, "(String(\"ab\") + String(s))" },
        { "x = d", false, "x = (int)(d)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // The last argument picks the language: 7 gives the native text, where the calls without
        // it give Lua.
        const String native = Transcribe(c.expression, c.isValue, 7);
        EXPECT_EQ(native, c.native);
        // A value is cast to void so that it can stand as a statement without a warning about an
        // unused result. An assignment needs no cast.
        EXPECT_EQ(CompileNative(String(c.isValue ? "(void)" : "") + native + ";"), "");
    }
}

TEST_F(ScriptTranscriber, ReportsTheFirstErrorOnceWithItsExpression)
{
    // Whatever the fault, the result is an empty text and a single log entry. A lone "(" fails
    // twice, at the missing operand and at the missing parenthesis, and both messages end up
    // joined in that one entry.
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        { "x += 1", "Operator not supported: +=" },
        { "x | 1", "Operator not supported: |" },
        { "x ^ 1", "Operator not supported: ^" },
        { "x << 1", "Operator not supported: <<" },
        { "A::B", "Invalid scoping operator. Use period instead." },
        { "x[1]", "Square brackets are not supported." },
        { "nowhere", "Identifier \"nowhere\" not defined." },
        { "nowhere(1)", "Function \"nowhere\" does not exist." },
        { "'c'", "Unknown internal token." },
        { "x +", "Unexpected end of input." },
        { "(x", "Missing right parenthesis" },
        { "(", "Unexpected end of input.Missing right parenthesis" },
        { "Math.Sine(1, 2)", "Operation required \"1\" but received \"2\" instead." },
        { "Math.Nothing(1)", "\"Nothing\" is not a member of \"Math\"." },
        { "Math.Add(Math.Sine, 1)", "Function used without arguments." },
        { "Math.Add(nowhere, 1)", "Identifier \"nowhere\" not defined." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // The log belongs to the fixture and lives through the whole loop; without this the
        // entries of earlier cases would still be there when one single entry is expected.
        m_log.Clear();
        EXPECT_EQ(Transcribe(c.expression), "");
        EXPECT_EQ(
            OnlyLogEntry(), "5|Transcription Error: " + String(c.message) + "\n\nExpression: " + String(c.expression));
    }
}

TEST_F(ScriptTranscriber, CountsLaterErrorsSilently)
{
    // The same object is used for both failing expressions, since it is the transcriber that
    // remembers having reported.
    QEN::ScriptTranscriber t;
    t.Language = 3;
    t.Context = &m_context;
    t.ErrorsAsErrors = false;
    EXPECT_EQ(QEN::TranscribeExpression(t, "nowhere", true), "");
    EXPECT_EQ(QEN::TranscribeExpression(t, "x += 2", true), "");
    EXPECT_TRUE(t.Failed);
    // The entry names the first expression only; the second failure returned an empty text without
    // logging. With ErrorsAsErrors off the entry begins with 4, where the test above gets 5.
    EXPECT_EQ(OnlyLogEntry(), "4|Transcription Error: Identifier \"nowhere\" not defined.\n\nExpression: nowhere");

    m_log.Clear();
    // With ReportErrors off even a first failure logs nothing, so Failed is the way to tell it
    // from an expression that is empty itself, which gives an empty text too.
    QEN::ScriptTranscriber quiet;
    quiet.Language = 3;
    quiet.ReportErrors = false;
    EXPECT_EQ(QEN::TranscribeExpression(quiet, "nowhere", true), "");
    EXPECT_TRUE(quiet.Failed);
    EXPECT_EQ(m_log.Count(), 0u);
    EXPECT_EQ(QEN::TranscribeExpression(quiet, "", true), "");
}

TEST_F(ScriptTranscriber, RepeatedTextComesFromTheRunsCache)
{
    QEN::ScriptTranscriber t;
    t.Language = 3;
    t.Context = &m_context;
    const String first = QEN::TranscribeExpression(t, "x + 1", true);
    const String second = QEN::TranscribeExpression(t, "x + 1", true);
    EXPECT_EQ(first, second);
    // The repeated expression adds an entry of its own, so two calls leave two, and the last one
    // holds the text that was returned.
    ASSERT_EQ(t.Stack.size(), 2u);
    EXPECT_EQ(t.Stack.back().Text, first);
    EXPECT_EQ(QEN::TranscribeExpression(t, "x = 1", false), "x = 1");
    // The same source text gives an assignment or a comparison depending on the last argument, so
    // a stored text may be reused only for the same kind of request.
    EXPECT_EQ(QEN::TranscribeExpression(t, "x = 1", true), "(((x) == (1)) and 1 or 0)");
}

TEST_F(ScriptTranscriber, IndexesArrayPropertiesFromOne)
{
    AddVariable("list", "int", int32_t(Root::Enum_APINodeFlags::E_array));
    // Scripts count elements from 0 and Lua tables from 1, so the Lua index gets 1 added while the
    // native one is used as it is. With x at 1, list[(1) + 1] is the second element, 20.
    EXPECT_EQ(Transcribe("list(x)"), "list[(x) + 1]");
    EXPECT_EQ(Transcribe("list(x)", true, 7), "list[x]");
    EXPECT_EQ(RunLua("x = 1\nlist = {10, 20}\nprint(" + Transcribe("list(x)") + ")"), "20\n");
}

TEST(ScriptTranscriberText, OperatorTextsOfBothLanguages)
{
    QEN::ScriptTranscriber lua;
    lua.Language = 3;
    // Left at its default language, which writes the native texts.
    QEN::ScriptTranscriber native;
    // OperatorText puts the operand texts in as they are and adds no parentheses around most of
    // them; operands an operator does not take are passed as empty texts. A "-" with one operand
    // is a negation. For "^^" in Lua, a at 1 and b at 0 compare true with not false, which gives
    // 1; with both at 1 it is true against false, which gives 0.
    const struct {
        const char* op;
        const char* a;
        const char* b;
        const char* c;
        const char* lua;
        const char* native;
    } cases[] = {
        { "<", "x", "5", "", "((x < 5) and 1 or 0)", "(x < 5)" },
        { "=", "a", "b", "", "((a == b) and 1 or 0)", "(a == b)" },
        { "!=", "a", "b", "", "((a ~= b) and 1 or 0)", "(a != b)" },
        { "!", "f", "", "", "((not (f ~= 0)) and 1 or 0)", "!f" },
        { "&&", "a", "b", "", "((a ~= 0 and b ~= 0) and 1 or 0)", "(a && b)" },
        { "||", "a", "b", "", "((a ~= 0 or b ~= 0) and 1 or 0)", "(a || b)" },
        { "^^", "a", "b", "", "(((a ~= 0) == not (b ~= 0)) and 1 or 0)", "!!(a ^ b)" },
        { "?", "c", "x", "y", "((c ~= 0) and x or y)", "(c ? x:y)" },
        { "+", "a", "b", "", "(a + b)", "(a + b)" },
        { "-", "a", "", "", "(-(a))", "(-(a))" },
        { "~", "a", "", "", "~(a)", "~(a)" },
        { "^", "a", "b", "", "(a ~ b)", "(a ^ b)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(QEN::OperatorText(lua, c.op, c.a, c.b, c.c), c.lua);
        EXPECT_EQ(QEN::OperatorText(native, c.op, c.a, c.b, c.c), c.native);
    }
    QEN::ScriptTranscriber css;
    css.Language = 4;
    // Language 4 gets no text for a comparison, while + reads as it does in the other two.
    EXPECT_EQ(QEN::OperatorText(css, "<", "a", "b", ""), "");
    EXPECT_EQ(QEN::OperatorText(css, "+", "a", "b", ""), "(a + b)");
}

TEST(ScriptTranscriberText, LiteralsAndRewrites)
{
    // A line break becomes \x0a. Lua reads exactly two digits after \x, so the b that follows
    // stays a letter.
    EXPECT_EQ(QEN::QuoteStringLiteral("a\nb"), "\"a\\x0ab\"");
    EXPECT_EQ(QEN::QuoteStringLiteral("\xE9\\\""), "\"\\xe9\\\\\\\"\"");
    // The brace inside the quoted string is text and stays; only the pair that forms a list
    // becomes a call.
    EXPECT_EQ(QEN::ReplaceBraceLists("f({1, \"{\"})"), "f(_QEN_CURLY(1, \"{\"))");
    EXPECT_EQ(QEN::ReplaceBraceLists("no braces"), "no braces");
    EXPECT_EQ(QEN::FlattenLines("a +\nb"), "a +b");
    // Inside a string a line break turns into the escape \n, which keeps the string's value;
    // outside it is dropped. The escaped quote must not end the string, or the break after it
    // would be dropped too.
    EXPECT_EQ(QEN::FlattenLines("\"x\ny\" + \"\\\"\n\""), "\"x\\ny\" + \"\\\"\\n\"");
    // Commas inside parentheses, braces or quotes do not split, and the parts keep their leading
    // blanks. The expected list is in parentheses because the macro would otherwise take the
    // commas in its braces for argument separators.
    EXPECT_EQ(QEN::SplitTopLevel("a, f(b, c), {d, e}, \"g,h\""),
        (QEN::StringArray { "a", " f(b, c)", " {d, e}", " \"g,h\"" }));
    // An empty text gives one empty part, not an empty list.
    EXPECT_EQ(QEN::SplitTopLevel(""), (QEN::StringArray { "" }));
}
