// The source rewriter: every line becomes one row; the if, while and repeat statements whose lines hold nothing
// else become the rows' successors, and every other construct is gathered into the row of the line it opens on.
#include "Engine/ScriptRewriter.h"

#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/LuaSource.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace QEN {

namespace {

// Either suffix makes a test row a complete chunk that returns 1 when the condition holds, else 0.
// This one brings the then that while and until lines lack.
constexpr const char* kTestSuffix = " then return 1 else return 0 end";
constexpr const char* kReturnSuffix = " return 1 else return 0 end";

bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The condition of a while or until line turned into a test row; the keyword's own blank stays.
String LoopTest(String line, bool whileLoop)
{
    TrimTrailingWhitespace(line);
    // Both keywords have five letters, so one cut serves both. "while i < 3 do" becomes "if  i < 3
    // do", loses its last two characters and ends as "if  i < 3  then return 1 else return 0 end".
    // The min keeps substr from throwing on a shorter line.
    String test = "if " + line.substr(std::min<size_t>(5, line.size()));
    if (whileLoop)
        test.resize(test.size() >= 2 ? test.size() - 2 : 0);
    return test + kTestSuffix;
}

// What Lua's compiler says of the whole text, without the chunk's name: the line (0-based) and the message.
bool CompileMessage(const String& text, int32_t& line, String& message)
{
    lua_State* state = luaL_newstate();
    if (!state)
        return false;
    // With the name "=" Lua prints an empty chunk name, so a message begins with the colon before
    // its line number.
    const bool failed = luaL_loadbuffer(state, text.data(), text.size(), "=") != LUA_OK;
    if (failed && lua_type(state, -1) == LUA_TSTRING) {
        const String full = lua_tostring(state, -1);
        // ":<line>: <message>"
        const size_t colon = full.find(':', 1);
        if (full.size() > 1 && full[0] == ':' && colon != String::npos) {
            // For ":7: unexpected symbol" the second colon is at index 2, so the digits give 7,
            // stored as 6, and the message starts at index 4, after the colon and its blank.
            line = std::max(0, std::atoi(full.substr(1, colon - 1).c_str()) - 1);
            message = full.substr(std::min(colon + 2, full.size()));
        } else {
            message = full;
        }
    }
    lua_close(state);
    return failed;
}

// One row while it is being built. Successors are row numbers, and the number of rows stands for
// the end of the program; Resolve turns an otherwise of -1 into that end.
struct RowDraft {
    String text;
    LineKind kind = LineKind::E_statement;
    // Targets, passed through NextRow when the flag says so.
    int32_t next = 0;
    // True for a run that falls out of a row and may land on an else or elseif line it must jump;
    // false where the target is meant exactly.
    bool nextThrough = true;
    int32_t otherwise = -1;
    bool otherwiseThrough = false;
    RowShape shape;
};

// One way out of a gathered chunk. The chunk returns the exit's number, counted from 1, and after
// it the values of names or, for a return of the script, the script's own values.
struct ExitDraft {
    // A row, or RowExit::kReturn; a goto's label is looked up once every row is placed.
    int32_t target = 0;
    bool through = true;
    String label;
    StringArray names;
};

// Replaces the bytes from begin up to but not including end, both offsets into the whole source
// text; equal offsets insert.
struct Edit {
    uint32_t begin;
    uint32_t end;
    String text;
};

} // namespace

// Builds the rows of a program from the statements of its source.
class ProgramBuilder {
public:
    // There is one row per source line, and m_rows is not resized again, so references to rows
    // stay valid through the nested placing. Leading blanks are dropped from m_lines because the
    // rewriting cuts keywords off the front by their length.
    ProgramBuilder(ResumableProgram& program, const StringArray& sourceLines, const String& name)
        : m_program(program)
        , m_source(sourceLines)
        , m_name(name)
        , m_count(int32_t(sourceLines.size()))
    {
        m_lines.reserve(sourceLines.size());
        for (const String& line : sourceLines)
            m_lines.push_back(TrimLeadingWhitespace(line));
        m_rows.resize(size_t(m_count));
        m_branchSkip.assign(size_t(m_count), -1);
        for (int32_t row = 0; row < m_count; ++row)
            m_rows[size_t(row)].next = row + 1;
        // Where the run of lines that tokens or comments join, and that holds each line, begins.
        m_cutStart.resize(size_t(m_count));
        for (int32_t line = 0; line < m_count; ++line)
            m_cutStart[size_t(line)] = m_source.Cuttable(line) ? line : m_cutStart[size_t(line - 1)];
    }

    void Build()
    {
        int32_t stop = m_count;
        if (m_source.Failed()) {
            // After a syntax error the statements that end before the failing one's line are still
            // placed, and the rows from there on are emptied and lead to the end.
            stop = std::min(m_source.ErrorStatementLine(), m_count);
            ReportSyntaxError();
        }
        const LuaBlock& top = m_source.Top();
        std::vector<int32_t> placed;
        for (const int32_t statement : top.statements) {
            if (m_source.LastLine(Statement(statement)) >= stop)
                break;
            placed.push_back(statement);
        }
        PlaceStatements(placed, -1);
        for (int32_t row = stop; row < m_count; ++row) {
            m_rows[size_t(row)] = RowDraft();
            m_rows[size_t(row)].next = m_count;
            m_rows[size_t(row)].nextThrough = false;
        }
        // Last, because successors depend on branch skips and labels that later statements may
        // add.
        Resolve();
    }

private:
    const LuaStatement& Statement(int32_t index) const { return m_source.Statements()[size_t(index)]; }
    const LuaToken& Token(int32_t index) const { return m_source.Tokens()[size_t(index)]; }
    int32_t LineOf(int32_t token) const { return Token(token).line; }
    int32_t CutStart(int32_t line) const { return line < m_count ? m_cutStart[size_t(line)] : line; }

    void Fail(const String& message)
    {
        LogError(message);
        m_program.mValid = false;
    }

    void ReportSyntaxError()
    {
        int32_t line = m_source.ErrorLine();
        String message = m_source.ErrorText();
        int32_t compiledLine = 0;
        String compiled;
        if (CompileMessage(m_source.Text(), compiledLine, compiled) && !compiled.empty()) {
            line = compiledLine;
            message = compiled;
        }
        const String where = m_name.empty() ? String() : " " + m_name;
        Fail("Error reading script" + where + ", line " + std::to_string(line + 1) + ": " + message);
    }

    // Leads a run out of a finished branch. With an if on row 2, its else on 4 and its end on 6,
    // m_branchSkip[4] is 7, so row 3, whose successor is 4, goes on at 7. If 7 is itself the else
    // of an outer if, the loop jumps again.
    int32_t NextRow(int32_t row) const
    {
        // Each skip goes past the end of an if that lies further on, so the walk ends.
        while (row >= 0 && row < m_count && m_branchSkip[size_t(row)] >= 0)
            row = m_branchSkip[size_t(row)];
        return row;
    }

    // The token is alone at the start (and, with wholeLine, the end) of a line that no comment or token enters or
    // leaves.
    bool OwnsLine(int32_t first, int32_t last) const
    {
        const int32_t line = LineOf(first);
        if (Token(last).lastLine != line || m_source.FirstTokenOn(line) != first || !m_source.Cuttable(line)
            || !m_source.Cuttable(line + 1))
            return false;
        // Semicolons after it are empty statements.
        int32_t after = last;
        while (after < m_source.LastTokenOn(line) && Token(after + 1).Is(";"))
            ++after;
        return m_source.LastTokenOn(line) == after;
    }

    // Judges the keyword lines alone; the blocks inside are judged when they are placed. For an
    // if, marks holds pairs of keyword and then, with -1 as the then of an else, and the end last,
    // so if, elseif and else give seven marks. For a while they are do and end, for a repeat the
    // until.
    bool IsCleanConstruct(const LuaStatement& statement) const
    {
        const auto& marks = statement.marks;
        switch (statement.kind) {
        case LuaStatementKind::If: {
            for (size_t i = 0; i + 1 < marks.size(); i += 2) {
                const int32_t keyword = marks[i];
                const int32_t then = marks[i + 1];
                if (!OwnsLine(keyword, then < 0 ? keyword : then))
                    return false;
            }
            return OwnsLine(marks.back(), marks.back());
        }
        case LuaStatementKind::While:
            return OwnsLine(statement.first, marks[0]) && OwnsLine(marks[1], marks[1]);
        case LuaStatementKind::Repeat:
            return OwnsLine(statement.first, statement.first) && OwnsLine(marks[0], statement.last);
        default:
            return false;
        }
    }

    // The line's text without a comment that ends it, for a test row.
    String TestLine(int32_t line) const
    {
        // The suffix is added to the same line, so a comment left at its end would swallow it. The
        // comment's position counts from the start of the line, which makes it the length to keep.
        const int32_t comment = m_source.TrailingCommentStart(line);
        const String& full = m_source.Text();
        const uint32_t start = m_source.LineStart(line);
        String text = m_lines[size_t(line)];
        if (comment >= 0) {
            text = TrimLeadingWhitespace(full.substr(start, size_t(comment)));
            TrimTrailingWhitespace(text);
        }
        return text;
    }

    // Splits a block into groups that share no line, as a row cannot hold half a line. breakAfter
    // is the row a break goes to, or -1 outside a loop made of rows.
    void PlaceStatements(const std::vector<int32_t>& statements, int32_t breakAfter)
    {
        size_t i = 0;
        while (i < statements.size()) {
            const int32_t first = CutStart(m_source.FirstLine(Statement(statements[i])));
            int32_t last = m_source.LastLine(Statement(statements[i]));
            size_t j = i + 1;
            for (; j < statements.size(); ++j) {
                if (CutStart(m_source.FirstLine(Statement(statements[j]))) > last)
                    break;
                last = std::max(last, m_source.LastLine(Statement(statements[j])));
            }
            // Lines joined to the last one by a token or comment belong to the group too, or the
            // chunk would be cut inside it.
            while (last + 1 < m_count && !m_source.Cuttable(last + 1))
                ++last;
            std::vector<int32_t> group(statements.begin() + std::ptrdiff_t(i), statements.begin() + std::ptrdiff_t(j));
            PlaceGroup(group, first, last, breakAfter);
            i = j;
        }
    }

    void PlaceGroup(std::vector<int32_t> group, int32_t first, int32_t last, int32_t breakAfter)
    {
        // Semicolons beside a statement change nothing of it.
        std::vector<int32_t> statements;
        for (const int32_t index : group)
            if (Statement(index).kind != LuaStatementKind::Empty)
                statements.push_back(index);
        if (!statements.empty())
            group = std::move(statements);
        const LuaStatement& statement = Statement(group.front());
        if (group.size() == 1 && first == m_source.FirstLine(statement) && last == m_source.LastLine(statement)
            && IsCleanConstruct(statement)) {
            PlaceConstruct(statement, breakAfter);
            return;
        }
        if (group.size() == 1 && first == last) {
            RowDraft& row = m_rows[size_t(first)];
            row.next = last + 1;
            switch (statement.kind) {
            case LuaStatementKind::Expression:
            case LuaStatementKind::Empty:
                row.text = m_lines[size_t(first)];
                return;
            case LuaStatementKind::Return:
                row.text = m_lines[size_t(first)];
                row.kind = LineKind::E_return;
                row.next = m_count;
                row.nextThrough = false;
                return;
            case LuaStatementKind::Label:
                m_labels.emplace(statement.names.front(), first);
                return;
            case LuaStatementKind::Goto:
                m_gotos.emplace_back(first, statement.names.front());
                return;
            case LuaStatementKind::Break:
                PlaceBreak(row, breakAfter);
                return;
            case LuaStatementKind::Local:
                PlaceLocal(row, first, statement);
                return;
            default:
                break;
            }
        }
        PlaceGathered(group, first, last, breakAfter);
    }

    // A break needs no text, only a successor. In a loop nextThrough stays true, because the row
    // after the loop can be the else line of an if around it.
    void PlaceBreak(RowDraft& row, int32_t breakAfter)
    {
        if (breakAfter < 0) {
            Fail("Error reading script, could not find the start of the block");
            Fail("Error reading script, could not find the end of the block");
            row.next = m_count;
            row.nextThrough = false;
            return;
        }
        row.next = breakAfter;
    }

    // For "local a, b = f()" the text is that line, a line break and "return a, b"; the break
    // keeps a comment at the end of the line from swallowing the return. firstName is the index of
    // the first name in mRowNames, so it is taken before the names are added.
    void PlaceLocal(RowDraft& row, int32_t line, const LuaStatement& statement)
    {
        // The line runs as Lua runs it, its values computed before its names exist; the names come back as results.
        row.text = m_lines[size_t(line)] + "\nreturn "
            + JoinStrings(StringArray(statement.names.begin(), statement.names.end()), ", ");
        row.shape.form = RowForm::E_local;
        row.shape.firstName = int32_t(m_program.mRowNames.size());
        row.shape.nameCount = int32_t(statement.names.size());
        for (const String& name : statement.names) {
            m_program.mRowNames.push_back(name);
            m_program.mLocalNames.push_back(name);
        }
    }

    void PlaceConstruct(const LuaStatement& statement, int32_t breakAfter)
    {
        const auto& marks = statement.marks;
        if (statement.kind == LuaStatementKind::If) {
            const int32_t end = LineOf(marks.back());
            size_t block = 0;
            for (size_t i = 0; i + 1 < marks.size(); i += 2, ++block) {
                const int32_t line = LineOf(marks[i]);
                RowDraft& row = m_rows[size_t(line)];
                // The else row holds no test. The failed test before it reaches it by its exact
                // number, while a run that ends the branch above is sent to end + 1 by
                // m_branchSkip.
                if (marks[i + 1] < 0) {
                    row.next = line + 1;
                    row.nextThrough = false;
                    m_branchSkip[size_t(line)] = end + 1;
                } else {
                    const String text = TestLine(line);
                    const bool opener = i == 0;
                    // Cutting four letters turns "elseif x then" into "if x then", which can stand
                    // alone as a chunk.
                    row.text = (opener ? text : text.substr(std::min<size_t>(4, text.size()))) + kReturnSuffix;
                    row.kind = LineKind::E_if;
                    // nextThrough stays true for the sake of an empty branch: with the if on row
                    // 2, else on 3 and end on 5, next is 3, which NextRow turns into 6.
                    row.next = line + 1;
                    if (i + 2 < marks.size() - 1) {
                        row.otherwise = LineOf(marks[i + 2]);
                        row.otherwiseThrough = false;
                    } else {
                        row.otherwise = end + 1;
                        row.otherwiseThrough = true;
                    }
                    if (!opener)
                        m_branchSkip[size_t(line)] = end + 1;
                }
                PlaceStatements(m_source.Blocks()[size_t(statement.blocks[block])].statements, breakAfter);
            }
            m_rows[size_t(end)].next = end + 1;
            return;
        }
        if (statement.kind == LuaStatementKind::While) {
            const int32_t line = LineOf(statement.first);
            const int32_t end = LineOf(marks[1]);
            RowDraft& row = m_rows[size_t(line)];
            row.text = LoopTest(TestLine(line), true);
            row.kind = LineKind::E_while;
            row.next = line + 1;
            row.nextThrough = false;
            row.otherwise = end + 1;
            row.otherwiseThrough = true;
            PlaceStatements(m_source.Blocks()[size_t(statement.blocks[0])].statements, end + 1);
            m_rows[size_t(end)].next = line;
            m_rows[size_t(end)].nextThrough = false;
            return;
        }
        const int32_t line = LineOf(statement.first);
        const int32_t until = LineOf(marks[0]);
        // The repeat row is empty and falls into the body. The until row goes on to the row after
        // it when its condition holds and back to this one when it does not, the reverse of a
        // while.
        m_rows[size_t(line)].nextThrough = false;
        PlaceStatements(m_source.Blocks()[size_t(statement.blocks[0])].statements, until + 1);
        RowDraft& row = m_rows[size_t(until)];
        row.text = LoopTest(TestLine(until), false);
        row.kind = LineKind::E_until;
        row.otherwise = line;
        row.otherwiseThrough = false;
    }

    // ---- Gathered chunks ----

    struct Gathering {
        std::vector<Edit> edits;
        std::vector<ExitDraft> exits;
        StringArray declared;
        int32_t breakAfter;
    };

    // Builds the return that leaves the chunk and registers its exit. With one exit already there
    // and a and b declared, the text is "do return 2, a, b" followed by values. Lua allows a
    // return only as the last statement of a block, hence the do, which the caller closes with an
    // end.
    String ExitText(Gathering& gathering, ExitDraft exit, const char* values)
    {
        exit.names = gathering.declared;
        String text = "do return " + std::to_string(gathering.exits.size() + 1);
        for (const String& name : exit.names)
            text += ", " + name;
        gathering.exits.push_back(std::move(exit));
        return text + values;
    }

    std::set<String> LabelsIn(const std::vector<int32_t>& statements) const
    {
        std::set<String> labels;
        for (const int32_t index : statements)
            if (Statement(index).kind == LuaStatementKind::Label)
                labels.insert(Statement(index).names.front());
        return labels;
    }

    // Read once per block: a chunk may hold as many gotos as statements.
    const std::set<String>& BlockLabels(int32_t blockIndex)
    {
        // The references handed out stay valid while FindExits adds further blocks, because a
        // std::map does not move its elements on insertion.
        auto found = m_blockLabels.find(blockIndex);
        if (found == m_blockLabels.end())
            found = m_blockLabels.emplace(blockIndex, LabelsIn(m_source.Blocks()[size_t(blockIndex)].statements)).first;
        return found->second;
    }

    // The exits of one statement of a chunk and of the blocks it holds, which lie inside no loop of the chunk (unless
    // inLoop) and no function. labels are the blocks of the chunk that hold the statement, innermost last; the
    // chunk's own statements stand in the first.
    void FindExits(Gathering& gathering, int32_t index, bool inLoop, std::vector<const std::set<String>*>& labels)
    {
        const LuaStatement& statement = Statement(index);
        switch (statement.kind) {
        case LuaStatementKind::Break:
            if (!inLoop && gathering.breakAfter >= 0) {
                ExitDraft exit;
                exit.target = gathering.breakAfter;
                gathering.edits.push_back(
                    { Token(statement.first).begin, Token(statement.first).end, ExitText(gathering, exit, " end") });
            }
            return;
        case LuaStatementKind::Goto: {
            const String& name = statement.names.front();
            // A label in a block around the goto lies in the same chunk, so Lua makes the jump
            // itself. Any other label is looked up among the rows in Resolve.
            if (std::any_of(labels.begin(), labels.end(),
                    [&](const std::set<String>* names) { return names->count(name) > 0; }))
                return;
            ExitDraft exit;
            exit.label = name;
            gathering.edits.push_back(
                { Token(statement.first).begin, Token(statement.last).end, ExitText(gathering, exit, " end") });
            return;
        }
        case LuaStatementKind::Return: {
            ExitDraft exit;
            exit.target = RowExit::kReturn;
            exit.through = false;
            const int32_t lastValue = statement.marks.front();
            // A return hands back no names: the program ends with its values.
            const StringArray declared = std::move(gathering.declared);
            // Emptied for the call so that ExitText adds no names; the move alone does not promise
            // an empty list. It is put back right after, since later exits still need the names.
            gathering.declared.clear();
            const String text = ExitText(gathering, exit, lastValue >= 0 ? "," : "");
            gathering.declared = declared;
            const LuaToken& keyword = Token(statement.first);
            gathering.edits.push_back({ keyword.begin, keyword.end, text });
            const uint32_t after = lastValue >= 0 ? Token(lastValue).end : keyword.end;
            // As the third exit, "return x, y" becomes "do return 3, x, y end", and a bare return
            // becomes "do return 3 end".
            gathering.edits.push_back({ after, after, " end" });
            return;
        }
        case LuaStatementKind::Function:
        case LuaStatementKind::LocalFunction:
            return;
        default:
            break;
        }
        const bool loop = statement.kind == LuaStatementKind::While || statement.kind == LuaStatementKind::Repeat
            || statement.kind == LuaStatementKind::For;
        for (const int32_t blockIndex : statement.blocks) {
            const LuaBlock& block = m_source.Blocks()[size_t(blockIndex)];
            if (block.function)
                continue;
            labels.push_back(&BlockLabels(blockIndex));
            for (const int32_t inner : block.statements)
                FindExits(gathering, inner, inLoop || loop, labels);
            labels.pop_back();
        }
    }

    // Makes one chunk of the lines, with the jumps that leave it as numbered returns. For "local a
    // = 1" and, on the next line, "if a then return end" the text is "local a = 1", "if a then do
    // return 1 end end" and "return 2, a", each on its own line.
    void PlaceGathered(const std::vector<int32_t>& group, int32_t first, int32_t last, int32_t breakAfter)
    {
        Gathering gathering;
        gathering.breakAfter = breakAfter;
        const std::set<String> own = LabelsIn(group);
        std::vector<const std::set<String>*> labels { &own };
        std::set<String> declared;
        for (const int32_t index : group) {
            // Searched before the statement's own names are added: an exit inside it can hand back
            // only locals that earlier statements declared.
            FindExits(gathering, index, false, labels);
            const LuaStatement& statement = Statement(index);
            if (statement.kind == LuaStatementKind::Local || statement.kind == LuaStatementKind::LocalFunction)
                for (const String& name : statement.names)
                    if (declared.insert(name).second)
                        gathering.declared.push_back(name);
        }
        const String& full = m_source.Text();
        const uint32_t begin = m_source.LineStart(first);
        // The minus one leaves out the line break before the next line; the last line has none and
        // ends with the text.
        const uint32_t end = last + 1 < m_count ? m_source.LineStart(last + 1) - 1 : uint32_t(full.size());
        std::stable_sort(gathering.edits.begin(), gathering.edits.end(),
            [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
        String text;
        uint32_t at = begin;
        for (const Edit& edit : gathering.edits) {
            text.append(full, at, edit.begin - at);
            text += edit.text;
            at = edit.end;
        }
        text.append(full, at, end - at);
        // A chunk that declares names has to hand them back when it runs off its end too; one
        // without names gets no closing return and has row.next as its way on.
        if (!gathering.declared.empty()) {
            ExitDraft closing;
            closing.target = last + 1;
            text += "\nreturn " + std::to_string(gathering.exits.size() + 1);
            for (const String& name : gathering.declared)
                text += ", " + name;
            closing.names = gathering.declared;
            gathering.exits.push_back(std::move(closing));
        }
        RowDraft& row = m_rows[size_t(first)];
        row.text = std::move(text);
        row.next = last + 1;
        row.shape.form = RowForm::E_gathered;
        // Resolve copies m_exitDrafts in the same order, so this index also holds in mExits.
        row.shape.firstExit = int32_t(m_exitDrafts.size());
        row.shape.exitCount = int32_t(gathering.exits.size());
        for (const String& name : gathering.declared)
            m_program.mLocalNames.push_back(name);
        for (ExitDraft& exit : gathering.exits)
            m_exitDrafts.push_back(std::move(exit));
        for (int32_t covered = first + 1; covered <= last; ++covered) {
            RowDraft blank;
            blank.next = covered + 1;
            m_rows[size_t(covered)] = std::move(blank);
        }
    }

    int32_t FindLabel(const String& name)
    {
        const auto found = m_labels.find(name);
        if (found != m_labels.end())
            return found->second;
        // A missing label ends the run at the goto; the rest of the program stays runnable.
        LogError("Could not find label to goto");
        return m_count;
    }

    void Resolve()
    {
        for (const auto& [row, name] : m_gotos) {
            m_rows[size_t(row)].next = FindLabel(name);
            m_rows[size_t(row)].nextThrough = false;
        }
        for (int32_t index = 0; index < m_count; ++index) {
            RowDraft& row = m_rows[size_t(index)];
            if (row.nextThrough)
                row.next = NextRow(row.next);
            if (row.otherwise < 0)
                row.otherwise = m_count;
            else if (row.otherwiseThrough)
                row.otherwise = NextRow(row.otherwise);
            m_program.mLines.push_back(std::move(row.text));
            m_program.mKinds.push_back(int32_t(row.kind));
            m_program.mNextLines.push_back(std::min(row.next, m_count));
            m_program.mElseLines.push_back(std::min(row.otherwise, m_count));
            m_program.mShapes.push_back(row.shape);
        }
        for (ExitDraft& draft : m_exitDrafts) {
            RowExit exit;
            // The label is tested first, as such a draft still has the default target 0. kReturn
            // is no row and must not pass through NextRow or the clamp.
            if (!draft.label.empty())
                exit.target = FindLabel(draft.label);
            else if (draft.target == RowExit::kReturn)
                exit.target = RowExit::kReturn;
            else
                exit.target = std::min(draft.through ? NextRow(draft.target) : draft.target, m_count);
            exit.firstName = int32_t(m_program.mRowNames.size());
            exit.nameCount = int32_t(draft.names.size());
            for (const String& name : draft.names)
                m_program.mRowNames.push_back(name);
            m_program.mExits.push_back(exit);
        }
    }

    ResumableProgram& m_program;
    LuaSource m_source;
    String m_name;
    int32_t m_count;
    StringArray m_lines;
    std::vector<RowDraft> m_rows;
    // For the else and elseif lines of an if made of rows: where a branch that ends just before them goes on.
    std::vector<int32_t> m_branchSkip;
    std::map<String, int32_t> m_labels;
    std::map<int32_t, std::set<String>> m_blockLabels;
    std::vector<int32_t> m_cutStart;
    std::vector<std::pair<int32_t, String>> m_gotos;
    std::vector<ExitDraft> m_exitDrafts;
};

String TrimLeadingWhitespace(const String& text)
{
    size_t first = 0;
    while (first < text.size() && IsSpaceByte(text[first]))
        ++first;
    return text.substr(first);
}

void TrimTrailingWhitespace(String& text)
{
    size_t end = text.size();
    while (end > 0 && IsSpaceByte(text[end - 1]))
        --end;
    text.resize(end);
}

// PassOverEmptyRows reads the tables that Build fills, so the order is fixed. mValid starts true
// because Build only clears it, on a failure.
ResumableProgram::ResumableProgram(const StringArray& sourceLines, const String& name)
    : mValid(true)
{
    ProgramBuilder(*this, sourceLines, name).Build();
    PassOverEmptyRows();
}

// Gives each row run successors that skip rows with nothing to run, and leaves mNextLines and
// mElseLines as they are. The end of the program does not count as empty, so it can be a landing
// too.
void ResumableProgram::PassOverEmptyRows()
{
    const int32_t count = LineCount();
    const auto empty = [&](int32_t row) {
        return row >= 0 && row < count && mLines[static_cast<size_t>(row)].empty()
            && mKinds[static_cast<size_t>(row)] == static_cast<int32_t>(LineKind::E_statement);
    };
    // Where a run that reaches an empty row goes on; a cycle of empty rows keeps its own successors.
    constexpr int32_t kUnknown = -1;
    constexpr int32_t kVisiting = -2;
    constexpr int32_t kCycle = -3;
    Array<int32_t> landing(static_cast<size_t>(count), kUnknown);
    Array<int32_t> path;
    // Walks to the first row that is not empty and stores the answer for every row passed, so each
    // empty row is walked once. If 3 and 4 are empty and lead on to 5, land(3) returns 5 and
    // landing holds 5 for both.
    const auto land = [&](int32_t start) {
        if (!empty(start))
            return start;
        path.clear();
        int32_t row = start;
        while (empty(row) && landing[static_cast<size_t>(row)] == kUnknown) {
            landing[static_cast<size_t>(row)] = kVisiting;
            path.push_back(row);
            row = mNextLines[static_cast<size_t>(row)];
        }
        int32_t target = row;
        // The walk stopped on an empty row it has seen: one of this path closes a cycle, one of an
        // earlier walk passes on its result. A label on row 2 with a goto back to it on row 3 is a
        // cycle, so land(2) returns 2.
        if (empty(row))
            target = landing[static_cast<size_t>(row)] == kVisiting ? kCycle : landing[static_cast<size_t>(row)];
        for (const int32_t passed : path)
            landing[static_cast<size_t>(passed)] = target;
        return target == kCycle ? start : target;
    };
    mNextRunLines.resize(static_cast<size_t>(count));
    mElseRunLines.resize(static_cast<size_t>(count));
    for (size_t row = 0; row < static_cast<size_t>(count); ++row) {
        mNextRunLines[row] = land(mNextLines[row]);
        mElseRunLines[row] = land(mElseLines[row]);
    }
}

} // namespace QEN
