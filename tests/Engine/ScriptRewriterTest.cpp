// The source rewriter: row texts, kinds and successors of each control structure, declared locals and errors.
#include "Engine/ScriptRewriter.h"

#include "Base/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using QEN::LineKind;
using QEN::ResumableProgram;
using Root::Enum_LogLevel;

// Plain int copies of the kinds keep the expected tables narrow and compare with the entries of
// mKinds without a cast.
constexpr int S = int(LineKind::E_statement);
constexpr int IF = int(LineKind::E_if);
constexpr int WH = int(LineKind::E_while);
constexpr int UN = int(LineKind::E_until);
constexpr int RE = int(LineKind::E_return);

// One expected row. next and otherwise are row indices counted from 0, and the number of rows
// stands for the end of the program. On a test row, next is taken when the text returns 1 and
// otherwise when it returns 0. A statement row in these tables goes on to next and carries the row
// count as otherwise.
struct Row {
    const char* text;
    int kind;
    int next;
    int otherwise;
};

// Used by the parameterised suite and by the test of gathered constructs. In the suite the name
// becomes part of the test's name, so there it has to be unique and made of letters, digits or
// underscores.
struct Case {
    const char* name;
    std::vector<const char*> source;
    std::vector<Row> rows;
};

// A program keeps its rows as parallel lists, one entry per row in each. The four sizes are
// asserted first because the loop indexes all four lists by the expected table. A failed ASSERT
// leaves this helper only: the calling test goes on with its own checks, so one bad case can
// report several failures.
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

// Each source entry is one line without its line break, so the index of an entry is also the index
// of its row.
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
    // Has to exist before Build, since the constructor does the rewriting and logs its errors
    // while it runs.
    QEN::LogCapture log;
    const Case& c = GetParam();
    ResumableProgram program = Build(c.source);
    ExpectRows(program, c.rows);
    // A program can be valid and still have logged something, as a goto without its label shows
    // further down, so validity and an empty log are checked apart.
    EXPECT_TRUE(program.mValid) << log.Text();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// The tail that turns a condition into a test row. It starts with a blank of its own, which adds
// to a blank left at the end of a while condition.
const char* const kTest = " then return 1 else return 0 end";

// In While, row 0 goes to 1 when its test returns 1 and to 3, the row count, when it returns 0;
// the empty row left by end goes back to 0. Repeat is the other way round: until goes on to 3 when
// its test holds and back to 0 when it does not. A break is an empty row whose next lies past its
// loop, 6 in BreakInWhile. A block that closes right before an outer else leads past the whole
// outer if, as the 7s in NestedIfInThenBranchSkipsOuterElse do, never into the else branch.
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
        Case { "GotoFindsItsLabelWhateverTheBlanks", { "goto done ", ":: done ::", "x = 1" },
            { { "", S, 1, 3 }, { "", S, 2, 3 }, { "x = 1", S, 3, 3 } } },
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
        // Semicolons and comments after a clause's keyword leave it a row; the comment leaves the test.
        Case { "KeywordsFollowedBySemicolonsOrCommentsStayRows",
            { "while a do -- loop", "if b then --[[ test ]]", "break;", "else -- none", "x = 1", "end;", "end -- loop",
                "repeat -- again", "y = 1", "until y -- done" },
            { { "if  a  then return 1 else return 0 end", WH, 1, 7 },
                { "if b then --[[ test ]] return 1 else return 0 end", IF, 2, 3 }, { "", S, 7, 10 }, { "", S, 4, 10 },
                { "x = 1", S, 5, 10 }, { "", S, 6, 10 }, { "", S, 0, 10 }, { "", S, 8, 10 }, { "y = 1", S, 9, 10 },
                { "if  y then return 1 else return 0 end", UN, 10, 7 } } }),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Where a run really goes from a successor: on along the plain successors while the rows are empty statements,
// walked one step at a time; a walk that never leaves the empty rows keeps the successor itself.
int32_t FirstRunRow(const ResumableProgram& program, int32_t row)
{
    // An independent and slow form of the rule, used to check the run successors the program
    // worked out for itself.
    const int32_t count = program.LineCount();
    int32_t at = row;
    // A walk without repeats meets at most count rows and then needs one more turn to see that it
    // has reached the end, hence <= and not <. With <, a walk from row 0 through a program of
    // nothing but empty rows would stop one turn early and be taken for a cycle.
    for (int32_t steps = 0; steps <= count; ++steps) {
        // The range comes first, because the row count is a valid successor but no index into the
        // lists. The kind is tested as well as the text, so the walk stops at a row that is no
        // plain statement even if its text were empty.
        if (at < 0 || at >= count || !program.mLines[size_t(at)].empty() || program.mKinds[size_t(at)] != S)
            return at;
        // Only the plain successor is followed: a row that gets here is a statement, which has no
        // second way out.
        at = program.mNextLines[size_t(at)];
    }
    // More turns than rows means the walk repeats itself. With "x = 1", "::top::", "goto top" the
    // walk from row 1 goes 1, 2, 1, 2 and finds nothing to run, so 1 is given back unchanged.
    return row;
}

// Derives the expected run successors from the program's own plain ones. It shows that the two
// pairs of lists agree, not that the plain successors are right; ExpectRows does that.
void ExpectRunSuccessors(const ResumableProgram& program)
{
    ASSERT_EQ(program.mNextRunLines.size(), program.mLines.size());
    ASSERT_EQ(program.mElseRunLines.size(), program.mLines.size());
    for (size_t i = 0; i < program.mLines.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(program.mNextRunLines[i], FirstRunRow(program, program.mNextLines[i]));
        // Just the first step is the else successor. From there the walk goes on along the plain
        // successors, as it does for next.
        EXPECT_EQ(program.mElseRunLines[i], FirstRunRow(program, program.mElseLines[i]));
    }
}

// Takes every case of the suite a second time, so a case added to the table is checked for its run
// successors without more work.
TEST_P(ResumableProgramRows, RunSuccessorsPassOverEmptyRowsOnly)
{
    ExpectRunSuccessors(Build(GetParam().source));
}

// Chains of empty rows, rows that are empty only after rewriting, and cycles of rows that run nothing.
TEST(ResumableProgram, RunSuccessorsFollowChainsOfEmptyRowsAndKeepCycles)
{
    // next and otherwise are the run successors here, with the empty rows already passed over, not
    // the plain ones that Row holds.
    struct Expected {
        std::vector<const char*> source;
        std::vector<int32_t> next;
        std::vector<int32_t> otherwise;
    };
    // In the first case the plain successors are 1, 2, 0. Row 1 would go to row 2, which end left
    // empty, so its run successor is 0. In the second, "local y" looks like a line that does
    // nothing, but its row holds a return and stops the walk at 3. In the fourth, the if leads to
    // row 4 when its test fails; that row is the empty end of the loop, which gives 0. In the
    // sixth, row 0 lies outside the cycle of rows 1 and 2 but leads into it, and so keeps 1.
    const std::vector<Expected> cases {
        { { "while a do", "x = 1", "end" }, { 1, 0, 0 }, { 3, 3, 3 } },
        { { "x = 1", "", "  ", "local y", "y = 2" }, { 3, 3, 3, 4, 5 }, { 5, 5, 5, 5, 5 } },
        { { "x = 1", "", "" }, { 3, 3, 3 }, { 3, 3, 3 } },
        { { "while a do", "if b then", "x = 1", "end", "end" }, { 1, 2, 0, 0, 0 }, { 5, 0, 5, 5, 5 } },
        { { "x = 1", "::top::", "goto top" }, { 1, 2, 1 }, { 3, 3, 3 } },
        { { "::a::", "::b::", "goto b", "x = 1" }, { 1, 2, 1, 4 }, { 4, 4, 4, 4 } },
        { { "x = 1", "-- note", "y = 2" }, { 2, 2, 3 }, { 3, 3, 3 } },
    };
    for (const Expected& c : cases) {
        const ResumableProgram program = Build(c.source);
        // Needs a first line, so a case added here cannot have an empty source.
        SCOPED_TRACE(String(c.source[0]) + " ...");
        ExpectRunSuccessors(program);
        // The lists are written out as well, because the check above relies on FirstRunRow: a
        // mistake made alike there and in the program would pass it.
        EXPECT_EQ(std::vector<int32_t>(program.mNextRunLines.begin(), program.mNextRunLines.end()), c.next);
        EXPECT_EQ(std::vector<int32_t>(program.mElseRunLines.begin(), program.mElseRunLines.end()), c.otherwise);
    }
}

TEST(ResumableProgram, EmptySourceGivesAnEmptyValidProgram)
{
    ResumableProgram program = Build({});
    EXPECT_TRUE(program.mValid);
    EXPECT_EQ(program.LineCount(), 0);
    // A program that was never given a source is not valid, while one built from no lines is.
    // mValid therefore tells the two apart where the row count cannot.
    EXPECT_FALSE(ResumableProgram().mValid);
}

// A local line runs as Lua runs it and hands its names' values back as its results, so that its value is computed
// before its names exist; a line of several statements is gathered, and its locals come back with its exit.
TEST(ResumableProgram, LocalLinesReturnTheirValuesAndRecordTheirNames)
{
    // The rows have two shapes. A single local statement returns its names alone, as in "return p,
    // q". The local function is gathered, so its return starts with the exit's number: "return 1,
    // f" leaves by exit 1 and hands back f.
    ResumableProgram program = Build({ "local x = 5", "local y", "local ok = a == b", "  local t = {k = 1}",
        "local function f(a, b) return a end", "local p, q = pcall(f)", "local u ,v" });
    ExpectRows(program,
        { { "local x = 5\nreturn x", S, 1, 7 }, { "local y\nreturn y", S, 2, 7 },
            { "local ok = a == b\nreturn ok", S, 3, 7 }, { "local t = {k = 1}\nreturn t", S, 4, 7 },
            { "local function f(a, b) return a end\nreturn 1, f", S, 5, 7 },
            { "local p, q = pcall(f)\nreturn p, q", S, 6, 7 }, { "local u ,v\nreturn u, v", S, 7, 7 } });
    // One list for the whole program, in source order. The parameters a and b of f are missing
    // from it, since they are local to the function and not to the row.
    const QEN::StringArray names { "x", "y", "ok", "t", "f", "p", "q", "u", "v" };
    EXPECT_EQ(program.mLocalNames, names);
    // One form per row, in the order of the source lines above. Of the seven only the local
    // function is gathered.
    const QEN::RowForm forms[] = { QEN::RowForm::E_local, QEN::RowForm::E_local, QEN::RowForm::E_local,
        QEN::RowForm::E_local, QEN::RowForm::E_gathered, QEN::RowForm::E_local, QEN::RowForm::E_local };
    for (size_t row = 0; row < std::size(forms); ++row)
        EXPECT_EQ(program.mShapes[row].form, forms[row]) << row;
}

// The names of a local line end where Lua's name list ends: at an assignment, a semicolon or a comment, whatever a
// comment holds.
TEST(ResumableProgram, LocalNamesEndWhereLuasNameListEnds)
{
    ResumableProgram program = Build({ "local n -- the count = 0", "local a, b -- two of them", "local c; c = 1",
        "local s = 5 -- five; or six", "local d;" });
    // The return stands on a line of its own because the source line may end in a comment: behind
    // "local n -- the count = 0" on the same line it would be part of that comment. "local c; c =
    // 1" holds two statements, so it is gathered and gives back the c of after the assignment,
    // while the lone semicolon of "local d;" adds no statement.
    ExpectRows(program,
        { { "local n -- the count = 0\nreturn n", S, 1, 5 }, { "local a, b -- two of them\nreturn a, b", S, 2, 5 },
            { "local c; c = 1\nreturn 1, c", S, 3, 5 }, { "local s = 5 -- five; or six\nreturn s", S, 4, 5 },
            { "local d;\nreturn d", S, 5, 5 } });
    const QEN::StringArray names { "n", "a", "b", "c", "s", "d" };
    EXPECT_EQ(program.mLocalNames, names);
    EXPECT_TRUE(program.mValid);
}

// Constructs with no row form are gathered from the line that opens them to the line that closes them into the
// first line's row; the rows they cover stay empty. Where they open and close is found from Lua's tokens.
TEST(ResumableProgram, ConstructsWithoutARowFormAreGatheredIntoTheirFirstRow)
{
    // The row that gathers a construct goes straight to the line after it: 3 for the three lines
    // of ForLoop. The covered rows still lead on one by one, so row numbers stay those of the
    // source lines. Lines after the first keep their indentation inside the gathered text. An exit
    // is written as "do return ... end" because Lua accepts a return only as the last statement of
    // a block, and the added block makes it so wherever the break, goto or return stood.
    const Case cases[] = {
        { "ForLoop", { "for i = 1, 3 do", "  x = i", "end", "y = 1" },
            { { "for i = 1, 3 do\n  x = i\nend", S, 3, 4 }, { "", S, 2, 4 }, { "", S, 3, 4 }, { "y = 1", S, 4, 4 } } },
        { "OneLineBlocks", { "if a then b() end", "while c do d() end", "repeat n = n + 1 until n > 2" },
            { { "if a then b() end", S, 1, 3 }, { "while c do d() end", S, 2, 3 },
                { "repeat n = n + 1 until n > 2", S, 3, 3 } } },
        { "TableAndCallOverLines", { "local t = {", "  1, 2,", "}", "f(1,", "  2)" },
            { { "local t = {\n  1, 2,\n}\nreturn 1, t", S, 3, 5 }, { "", S, 2, 5 }, { "", S, 3, 5 },
                { "f(1,\n  2)", S, 5, 5 }, { "", S, 5, 5 } } },
        { "StringsAndCommentsOpenNothing", { "s = \"end\" -- for", "--[[ for", "end ]]", "x = [[", "if]]" },
            { { "s = \"end\" -- for", S, 1, 5 }, { "", S, 2, 5 }, { "", S, 3, 5 }, { "x = [[\nif]]", S, 5, 5 },
                { "", S, 5, 5 } } },
        // A function inside an untaken branch keeps its end: the branch's rows stay the branch's.
        { "FunctionInsideAnIf", { "if a then", "function f()", "end", "x = 1", "end", "y = 2" },
            { { "if a then return 1 else return 0 end", IF, 1, 5 }, { "function f()\nend", S, 3, 6 }, { "", S, 3, 6 },
                { "x = 1", S, 4, 6 }, { "", S, 5, 6 }, { "y = 2", S, 6, 6 } } },
        // An if whose end carries code is gathered whole.
        { "IfWithCodeAfterItsEnd", { "if a then", "x = 1", "end y = 2" },
            { { "if a then\nx = 1\nend y = 2", S, 3, 3 }, { "", S, 2, 3 }, { "", S, 3, 3 } } },
        // A break or goto that leaves a chunk for a loop or label of rows returns its exit's number.
        { "ExitsToRows", { "while a do", "if b then break end", "if c then goto next end", "::next::", "end" },
            { { "if  a  then return 1 else return 0 end", WH, 1, 5 }, { "if b then do return 1 end end", S, 2, 5 },
                { "if c then do return 1 end end", S, 3, 5 }, { "", S, 4, 5 }, { "", S, 0, 5 } } },
        { "ReturnInsideAChunk", { "if a then return 1, 2 end", "x = 1" },
            { { "if a then do return 1, 1, 2 end end", S, 1, 2 }, { "x = 1", S, 2, 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so that each case counts its own entries only.
        QEN::LogCapture log;
        ResumableProgram program = Build(c.source);
        ExpectRows(program, c.rows);
        EXPECT_TRUE(program.mValid) << log.Text();
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    // The cases are picked by their position in the table from here on: 0 is ForLoop, 3
    // StringsAndCommentsOpenNothing, 6 ExitsToRows and 7 ReturnInsideAChunk. A case inserted
    // before one of them shifts these indices, so new cases belong at the end.
    EXPECT_EQ(Build(cases[0].source).mShapes[0].form, QEN::RowForm::E_gathered);
    EXPECT_EQ(Build(cases[3].source).mShapes[0].form, QEN::RowForm::E_plain);
    ResumableProgram exits = Build(cases[6].source);
    // Both rows of this case return 1, so the number counts the exits within a row, while mExits
    // holds those of all rows one after the other. The break leads past the loop to 5, the goto to
    // its label's row 3.
    ASSERT_EQ(exits.mExits.size(), 2u);
    EXPECT_EQ(exits.mExits[0].target, 5);
    EXPECT_EQ(exits.mExits[1].target, 3);
    ResumableProgram returns = Build(cases[7].source);
    ASSERT_EQ(returns.mExits.size(), 1u);
    // The target marks a return here and is no row. In the row's "return 1, 1, 2" the first 1 is
    // the number of the exit, and the 1 and 2 after it are the values of the source's return.
    EXPECT_EQ(returns.mExits[0].target, QEN::RowExit::kReturn);
}

TEST(ResumableProgram, TestRowTextMatchesTheLoopRules)
{
    // The blanks around the condition are the keyword's own and the one before "do".
    ResumableProgram program = Build({ "while x<1 do", "end", "repeat", "until  y" });
    EXPECT_TRUE(program.mValid);
    // The keyword is replaced by "if " and the source's own blanks stay. That gives two blanks
    // before x<1 and, with the one that begins kTest, two before then. "until  y" has two blanks
    // after its keyword and so ends up with three.
    EXPECT_EQ(program.mLines[0], String("if  x<1 ") + kTest);
    EXPECT_EQ(program.mLines[3], String("if   y") + kTest);
}

// messages lists every entry the source may log, not a selection: their number is compared with
// the log's count.
struct ErrorCase {
    const char* name;
    std::vector<const char*> source;
    std::vector<const char*> messages;
    bool valid;
    std::vector<Row> rows;
};

TEST(ResumableProgram, StructuralErrorsAreLoggedAndFallBackToTheEnd)
{
    // The rows before the faulty construct stay as they are: "x = 1" in front of the open while
    // still leads to row 1. From the construct on, rows are empty and lead to the row count, even
    // a sound "y = 1" after a stray end. One row can log more than once, as the break outside a
    // loop does. The goto without its label goes to 2, the end, and not on to the row after it.
    const ErrorCase cases[] = {
        { "if without end", { "if a then", "x = 1" },
            { "Error reading script, line 2: 'end' expected (to close 'if' at line 1) near <eof>" }, false,
            { { "", S, 2, 2 }, { "", S, 2, 2 } } },
        { "while without end", { "x = 1", "while a do", "x = 1" },
            { "Error reading script, line 3: 'end' expected (to close 'while' at line 2) near <eof>" }, false,
            { { "x = 1", S, 1, 3 }, { "", S, 3, 3 }, { "", S, 3, 3 } } },
        { "break outside a loop", { "break" },
            { "Error reading script, could not find the start of the block",
                "Error reading script, could not find the end of the block" },
            false, { { "", S, 1, 1 } } },
        { "until without repeat", { "x = 1", "until x" },
            { "Error reading script, line 2: <eof> expected near 'until'" }, false,
            { { "x = 1", S, 1, 2 }, { "", S, 2, 2 } } },
        { "end without opener", { "x = 1", "end", "y = 1" },
            { "Error reading script, line 2: <eof> expected near 'end'" }, false,
            { { "x = 1", S, 1, 3 }, { "", S, 3, 3 }, { "", S, 3, 3 } } },
        { "unfinished string", { "x = 'a", "y = 1" }, { "Error reading script, line 1: unfinished string near ''a'" },
            false, { { "", S, 2, 2 }, { "", S, 2, 2 } } },
        // A missing label ends the run there but leaves the program valid.
        { "goto without label", { "goto done", "::other::" }, { "Could not find label to goto" }, true,
            { { "", S, 2, 2 }, { "", S, 2, 2 } } },
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::LogCapture log;
        ResumableProgram program = Build(c.source);
        ExpectRows(program, c.rows);
        EXPECT_EQ(program.mValid, c.valid);
        for (const char* message : c.messages)
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, message)) << message << "\n" << log.Text();
        // Contains would not notice further entries, so the count rules them out.
        EXPECT_EQ(log.Count(), c.messages.size()) << log.Text();
    }
}

TEST(ResumableProgram, TheCallersLinesAreLeftUnchanged)
{
    // The first line is indented on purpose: rows lose their indentation, and doing that in the
    // caller's own strings would show up here.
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
    // In the last case the byte \xa0 would be a blank in a Latin-1 locale. The C locale knows no
    // whitespace above 0x7f, so it has to stay, as do the bytes of the accented letter before it.
    const TrimCase cases[] = {
        { "end  \r\n", "end" },
        { "   ", "" },
        { "a b", "a b" },
        { "x\t\v\f", "x" },
        { "caf\xc3\xa9\xa0", "caf\xc3\xa9\xa0" },
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.input);
        // The function trims its argument in place, so it gets a copy of the constant input.
        String text = c.input;
        QEN::TrimTrailingWhitespace(text);
        EXPECT_EQ(text, c.expected);
    }
    // The counterpart hands back its result instead of changing its argument, and it leaves the
    // blank at the end alone.
    EXPECT_EQ(QEN::TrimLeadingWhitespace(" \t\r\nx "), "x ");
}

} // namespace
