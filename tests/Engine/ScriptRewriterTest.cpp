// The source rewriter: row texts, kinds and successors of each control structure, declared locals and errors.
#include "Engine/ScriptRewriter.h"

#include "Base/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using QEN::LineKind;
using QEN::ResumableProgram;
using Root::Enum_LogLevel;

constexpr int S = int(LineKind::E_statement);
constexpr int IF = int(LineKind::E_if);
constexpr int WH = int(LineKind::E_while);
constexpr int UN = int(LineKind::E_until);
constexpr int RE = int(LineKind::E_return);

struct Row {
    const char* text;
    int kind;
    int next;
    int otherwise;
};

struct Case {
    const char* name;
    std::vector<const char*> source;
    std::vector<Row> rows;
};

void ExpectRows(const ResumableProgram& program, const std::vector<Row>& rows)
{
    ASSERT_EQ(program.mLines.size(), rows.size());
    ASSERT_EQ(program.mKinds.size(), rows.size());
    ASSERT_EQ(program.mNextLines.size(), rows.size());
    ASSERT_EQ(program.mElseLines.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(program.mLines[i], rows[i].text);
        EXPECT_EQ(program.mKinds[i], rows[i].kind);
        EXPECT_EQ(program.mNextLines[i], rows[i].next);
        EXPECT_EQ(program.mElseLines[i], rows[i].otherwise);
    }
}

ResumableProgram Build(const std::vector<const char*>& source)
{
    QEN::StringArray lines;
    for (const char* line : source)
        lines.push_back(line);
    return ResumableProgram(lines);
}

class ResumableProgramRows : public ::testing::TestWithParam<Case> { };

TEST_P(ResumableProgramRows, BuildsOneRowPerLineWithItsSuccessors)
{
    QEN::LogCapture log;
    const Case& c = GetParam();
    ResumableProgram program = Build(c.source);
    ExpectRows(program, c.rows);
    EXPECT_TRUE(program.mValid) << log.Text();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

const char* const kTest = " then return 1 else return 0 end";

INSTANTIATE_TEST_SUITE_P(ResumableProgram, ResumableProgramRows,
    ::testing::Values(Case { "IfElse", { "if a then", "x = 1", "else", "x = 2", "end" },
                          { { "if a then return 1 else return 0 end", IF, 1, 2 }, { "x = 1", S, 5, 5 }, { "", S, 3, 5 },
                              { "x = 2", S, 4, 5 }, { "", S, 5, 5 } } },
        Case { "While", { "while n < 3 do", "n = n + 1", "end" },
            { { "if  n < 3  then return 1 else return 0 end", WH, 1, 3 }, { "n = n + 1", S, 2, 3 }, { "", S, 0, 3 } } },
        Case { "Repeat", { "repeat", "n = n + 1", "until n > 3" },
            { { "", S, 1, 3 }, { "n = n + 1", S, 2, 3 }, { "if  n > 3 then return 1 else return 0 end", UN, 3, 0 } } },
        Case { "ElseifChain", { "if a then", "x = 1", "elseif b then", "x = 2", "else", "x = 3", "end", "y = 1" },
            { { "if a then return 1 else return 0 end", IF, 1, 2 }, { "x = 1", S, 7, 8 },
                { "if b then return 1 else return 0 end", IF, 3, 4 }, { "x = 2", S, 7, 8 }, { "", S, 5, 8 },
                { "x = 3", S, 6, 8 }, { "", S, 7, 8 }, { "y = 1", S, 8, 8 } } },
        Case { "IfWithoutElse", { "if a then", "x = 1", "end", "y = 2" },
            { { "if a then return 1 else return 0 end", IF, 1, 3 }, { "x = 1", S, 2, 4 }, { "", S, 3, 4 },
                { "y = 2", S, 4, 4 } } },
        Case { "NestedIfInThenBranchSkipsOuterElse",
            { "if a then", "if b then", "x = 1", "end", "else", "x = 2", "end" },
            { { "if a then return 1 else return 0 end", IF, 1, 4 },
                { "if b then return 1 else return 0 end", IF, 2, 7 }, { "x = 1", S, 3, 7 }, { "", S, 7, 7 },
                { "", S, 5, 7 }, { "x = 2", S, 6, 7 }, { "", S, 7, 7 } } },
        Case { "BreakInWhile", { "while true do", "if x then", "break", "end", "x = 1", "end", "y = 1" },
            { { "if  true  then return 1 else return 0 end", WH, 1, 6 },
                { "if x then return 1 else return 0 end", IF, 2, 4 }, { "", S, 6, 7 }, { "", S, 4, 7 },
                { "x = 1", S, 5, 7 }, { "", S, 0, 7 }, { "y = 1", S, 7, 7 } } },
        Case { "BreakAfterCompleteIfJumpsPastLoopEnd", { "while a do", "if b then", "c = 1", "end", "break", "end" },
            { { "if  a  then return 1 else return 0 end", WH, 1, 6 },
                { "if b then return 1 else return 0 end", IF, 2, 4 }, { "c = 1", S, 3, 6 }, { "", S, 4, 6 },
                { "", S, 6, 6 }, { "", S, 0, 6 } } },
        Case { "BreakAfterCompleteRepeatInsideRepeat", { "repeat", "repeat", "a = 1", "until a", "break", "until b" },
            { { "", S, 1, 6 }, { "", S, 2, 6 }, { "a = 1", S, 3, 6 },
                { "if  a then return 1 else return 0 end", UN, 4, 1 }, { "", S, 6, 6 },
                { "if  b then return 1 else return 0 end", UN, 6, 0 } } },
        Case { "BreakInWhileAtEndOfThenBranchSkipsOuterElse",
            { "if c then", "while true do", "break", "end", "else", "z = 1", "end" },
            { { "if c then return 1 else return 0 end", IF, 1, 4 },
                { "if  true  then return 1 else return 0 end", WH, 2, 7 }, { "", S, 7, 7 }, { "", S, 1, 7 },
                { "", S, 5, 7 }, { "z = 1", S, 6, 7 }, { "", S, 7, 7 } } },
        Case { "GotoAndLabel", { "goto done", "x = 1", "::done::", "y = 2" },
            { { "", S, 2, 4 }, { "x = 1", S, 2, 4 }, { "", S, 3, 4 }, { "y = 2", S, 4, 4 } } },
        Case { "ReturnEndsTheProgram",
            { "x = 1", "return x", "return", "return(x)", "return;", "return\t", "return--done", "returned = 1" },
            { { "x = 1", S, 1, 8 }, { "return x", RE, 8, 8 }, { "return", RE, 8, 8 }, { "return(x)", RE, 8, 8 },
                { "return;", RE, 8, 8 }, { "return\t", RE, 8, 8 }, { "return--done", RE, 8, 8 },
                { "returned = 1", S, 8, 8 } } },
        Case { "IndentationNeverReachesTheRowButTrailingBlanksStay", { "  x = 1  ", "\twhile a do \t", "  end" },
            { { "x = 1  ", S, 1, 3 }, { "if  a  then return 1 else return 0 end", WH, 2, 3 }, { "", S, 1, 3 } } },
        Case { "KeywordsMatchAsWholeWordsOnly", { "if a then", "endTime = 5", "elsewhere = 1", "x = 1", "end" },
            { { "if a then return 1 else return 0 end", IF, 1, 5 }, { "endTime = 5", S, 2, 5 },
                { "elsewhere = 1", S, 3, 5 }, { "x = 1", S, 4, 5 }, { "", S, 5, 5 } } },
        Case { "RowsThatOnlyBeginWithAKeywordsLettersAreStatements",
            { "endTime = endTime + 10", "ending()", "repeats = 4", "breakCount = 7", "elsewhere = 3", "untilNow = 1",
                "iffy = 2", "whileX = 3", "gotoX = 4", "localValue = 5", "return_code = 6" },
            { { "endTime = endTime + 10", S, 1, 11 }, { "ending()", S, 2, 11 }, { "repeats = 4", S, 3, 11 },
                { "breakCount = 7", S, 4, 11 }, { "elsewhere = 3", S, 5, 11 }, { "untilNow = 1", S, 6, 11 },
                { "iffy = 2", S, 7, 11 }, { "whileX = 3", S, 8, 11 }, { "gotoX = 4", S, 9, 11 },
                { "localValue = 5", S, 10, 11 }, { "return_code = 6", S, 11, 11 } } },
        Case { "KeywordsFollowedByOtherCharactersStayKeywords",
            { "while a do", "if b then", "break;", "else -- none", "x = 1", "end;", "end)", "repeat -- again", "y = 1",
                "until y" },
            { { "if  a  then return 1 else return 0 end", WH, 1, 7 },
                { "if b then return 1 else return 0 end", IF, 2, 3 }, { "", S, 7, 10 }, { "", S, 4, 10 },
                { "x = 1", S, 5, 10 }, { "", S, 6, 10 }, { "", S, 0, 10 }, { "", S, 8, 10 }, { "y = 1", S, 9, 10 },
                { "if  y then return 1 else return 0 end", UN, 10, 7 } } }),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Where a run really goes from a successor: on along the plain successors while the rows are empty statements,
// walked one step at a time; a walk that never leaves the empty rows keeps the successor itself.
int32_t FirstRunRow(const ResumableProgram& program, int32_t row)
{
    const int32_t count = program.LineCount();
    int32_t at = row;
    for (int32_t steps = 0; steps <= count; ++steps) {
        if (at < 0 || at >= count || !program.mLines[size_t(at)].empty() || program.mKinds[size_t(at)] != S)
            return at;
        at = program.mNextLines[size_t(at)];
    }
    return row;
}

void ExpectRunSuccessors(const ResumableProgram& program)
{
    ASSERT_EQ(program.mNextRunLines.size(), program.mLines.size());
    ASSERT_EQ(program.mElseRunLines.size(), program.mLines.size());
    for (size_t i = 0; i < program.mLines.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(program.mNextRunLines[i], FirstRunRow(program, program.mNextLines[i]));
        EXPECT_EQ(program.mElseRunLines[i], FirstRunRow(program, program.mElseLines[i]));
    }
}

TEST_P(ResumableProgramRows, RunSuccessorsPassOverEmptyRowsOnly)
{
    ExpectRunSuccessors(Build(GetParam().source));
}

// Chains of empty rows, rows that are empty only after rewriting, and cycles of rows that run nothing.
TEST(ResumableProgram, RunSuccessorsFollowChainsOfEmptyRowsAndKeepCycles)
{
    struct Expected {
        std::vector<const char*> source;
        std::vector<int32_t> next;
        std::vector<int32_t> otherwise;
    };
    const std::vector<Expected> cases {
        { { "while a do", "x = 1", "end" }, { 1, 0, 0 }, { 3, 3, 3 } },
        { { "x = 1", "", "  ", "local y", "y = 2" }, { 4, 4, 4, 4, 5 }, { 5, 5, 5, 5, 5 } },
        { { "x = 1", "", "" }, { 3, 3, 3 }, { 3, 3, 3 } },
        { { "while a do", "if b then", "x = 1", "end", "end" }, { 1, 2, 0, 0, 0 }, { 5, 0, 5, 5, 5 } },
        { { "x = 1", "::top::", "goto top" }, { 1, 2, 1 }, { 3, 3, 3 } },
        { { "::a::", "::b::", "goto b", "x = 1" }, { 1, 2, 1, 4 }, { 4, 4, 4, 4 } },
        { { "x = 1", "-- note", "y = 2" }, { 1, 2, 3 }, { 3, 3, 3 } },
    };
    for (const Expected& c : cases) {
        const ResumableProgram program = Build(c.source);
        SCOPED_TRACE(String(c.source[0]) + " ...");
        ExpectRunSuccessors(program);
        EXPECT_EQ(std::vector<int32_t>(program.mNextRunLines.begin(), program.mNextRunLines.end()), c.next);
        EXPECT_EQ(std::vector<int32_t>(program.mElseRunLines.begin(), program.mElseRunLines.end()), c.otherwise);
    }
}

TEST(ResumableProgram, EmptySourceGivesAnEmptyValidProgram)
{
    ResumableProgram program = Build({});
    EXPECT_TRUE(program.mValid);
    EXPECT_EQ(program.LineCount(), 0);
    EXPECT_FALSE(ResumableProgram().mValid);
}

TEST(ResumableProgram, LocalLinesBecomeAssignmentsAndRecordTheirNames)
{
    // A one-line local function defines its name like the function statement; several names are each declared.
    ResumableProgram program = Build({ "local x = 5", "local y", "local ok = a == b", "  local t = {k = 1}",
        "local function f(a, b) return a end", "local p, q = pcall(f)", "local u ,v" });
    ExpectRows(program,
        { { "x = 5", S, 1, 7 }, { "", S, 2, 7 }, { "ok = a == b", S, 3, 7 }, { "t = {k = 1}", S, 4, 7 },
            { "function f(a, b) return a end", S, 5, 7 }, { "p, q = pcall(f)", S, 6, 7 }, { "", S, 7, 7 } });
    const QEN::StringArray names { "x", "y", "ok", "t", "f", "p", "q", "u", "v" };
    EXPECT_EQ(program.mLocalNames, names);
}

// The names of a local line end where Lua's name list ends: at an assignment, a semicolon or a comment, whatever a
// comment holds. Only names are declared (an attribute, which Lua 5.3 does not have, leaves its row to fail).
TEST(ResumableProgram, LocalNamesEndWhereLuasNameListEnds)
{
    ResumableProgram program = Build({ "local n -- the count = 0", "local a, b -- two of them", "local c; c = 1",
        "local s = 5 -- five; or six", "local d;", "local x <const> = 1" });
    ExpectRows(program,
        { { "", S, 1, 6 }, { "", S, 2, 6 }, { "c = 1", S, 3, 6 }, { "s = 5 -- five; or six", S, 4, 6 }, { "", S, 5, 6 },
            { "x <const> = 1", S, 6, 6 } });
    const QEN::StringArray names { "n", "a", "b", "c", "s", "d" };
    EXPECT_EQ(program.mLocalNames, names);
    EXPECT_TRUE(program.mValid);
}

TEST(ResumableProgram, TestRowTextMatchesTheLoopRules)
{
    // The blanks around the condition are the keyword's own and the one before "do".
    ResumableProgram program = Build({ "while x<1 do", "end", "repeat", "until  y" });
    EXPECT_EQ(program.mLines[0], String("if  x<1 ") + kTest);
    EXPECT_EQ(program.mLines[3], String("if   y") + kTest);
}

struct ErrorCase {
    const char* name;
    std::vector<const char*> source;
    std::vector<const char*> messages;
    bool valid;
    std::vector<Row> rows;
};

TEST(ResumableProgram, StructuralErrorsAreLoggedAndFallBackToTheEnd)
{
    const ErrorCase cases[] = {
        { "if without end", { "if a then", "x = 1" }, { "Error reading script, could not find the end of the if." },
            false, { { "if a then return 1 else return 0 end", IF, 1, 2 }, { "x = 1", S, 2, 2 } } },
        { "while without end", { "while a do", "x = 1" },
            { "Error reading script, could not find the end of the while loop" }, false,
            { { "if  a  then return 1 else return 0 end", WH, 1, 2 }, { "x = 1", S, 2, 2 } } },
        { "break outside a loop", { "break" },
            { "Error reading script, could not find the start of the block",
                "Error reading script, could not find the end of the block" },
            false, { { "", S, 1, 1 } } },
        { "break in an unclosed loop", { "while a do", "break" },
            { "Error reading script, could not find the end of the block",
                "Error reading script, could not find the end of the while loop" },
            false, { { "if  a  then return 1 else return 0 end", WH, 1, 2 }, { "", S, 2, 2 } } },
        { "until without repeat", { "x = 1", "until x" },
            { "Error reading script, could not find start of the repeat" }, false,
            { { "x = 1", S, 1, 2 }, { "if  x then return 1 else return 0 end", UN, 2, 2 } } },
        // A missing label ends the run there but leaves the program valid.
        { "goto without label", { "goto done", "::done ::" }, { "Could not find label to goto" }, true,
            { { "", S, 2, 2 }, { "", S, 2, 2 } } },
        { "goto name with a trailing blank", { "goto done ", "::done::" }, { "Could not find label to goto" }, true,
            { { "", S, 2, 2 }, { "", S, 2, 2 } } },
        // A one-line if keeps its text (it fails when it runs) and finds no end of its own.
        { "one-line if", { "if a then b() end" }, { "Error reading script, could not find the end of the if." }, false,
            { { "if a then b() end return 1 else return 0 end", IF, 1, 1 } } },
        // An end without opener moves on like the end of an if.
        { "end without opener", { "x = 1", "end", "y = 1" }, {}, true,
            { { "x = 1", S, 1, 3 }, { "", S, 2, 3 }, { "y = 1", S, 3, 3 } } },
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::LogCapture log;
        ResumableProgram program = Build(c.source);
        ExpectRows(program, c.rows);
        EXPECT_EQ(program.mValid, c.valid);
        for (const char* message : c.messages)
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, message)) << message << "\n" << log.Text();
        EXPECT_EQ(log.Count(), c.messages.size()) << log.Text();
    }
}

TEST(ResumableProgram, TheCallersLinesAreLeftUnchanged)
{
    QEN::StringArray lines { "  if a then", "end" };
    const QEN::StringArray before = lines;
    ResumableProgram program(lines);
    EXPECT_EQ(lines, before);
}

TEST(TrimTrailingWhitespace, DropsCLocaleWhitespaceAtTheEndOnly)
{
    struct TrimCase {
        String input;
        String expected;
    };
    const TrimCase cases[] = {
        { "end  \r\n", "end" },
        { "   ", "" },
        { "a b", "a b" },
        { "x\t\v\f", "x" },
        { "caf\xc3\xa9\xa0", "caf\xc3\xa9\xa0" },
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.input);
        String text = c.input;
        QEN::TrimTrailingWhitespace(text);
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(QEN::TrimLeadingWhitespace(" \t\r\nx "), "x ");
}

} // namespace
