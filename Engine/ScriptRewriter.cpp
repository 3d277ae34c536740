// The source rewriter: every line becomes one row; block structure becomes the rows' successors.
#include "Engine/ScriptRewriter.h"

#include "Base/Log.h"

#include <algorithm>

namespace QEN {

namespace {

constexpr const char* kTestSuffix = " then return 1 else return 0 end";
constexpr const char* kReturnSuffix = " return 1 else return 0 end";

bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool BeginsWith(const String& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

bool EndsWith(const String& line, const char* suffix)
{
    const size_t length = std::char_traits<char>::length(suffix);
    return line.size() >= length && line.compare(line.size() - length, length, suffix) == 0;
}

bool IsRow(const StringArray& lines, int32_t row)
{
    return row >= 0 && row < static_cast<int32_t>(lines.size());
}

const String& Line(const StringArray& lines, int32_t row)
{
    return lines[static_cast<size_t>(row)];
}

String TrimBoth(const String& text)
{
    String trimmed = TrimLeadingWhitespace(text);
    TrimTrailingWhitespace(trimmed);
    return trimmed;
}

// The condition of a while or until line turned into a test row; the keyword's own blank stays.
String LoopTest(String line, bool whileLoop)
{
    TrimTrailingWhitespace(line);
    String test = "if " + line.substr(5);
    if (whileLoop)
        test.resize(test.size() >= 2 ? test.size() - 2 : 0);
    return test + kTestSuffix;
}

bool IsNameByte(char c, bool first)
{
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (!first && c >= '0' && c <= '9');
}

// A keyword at the start of a line, as a whole word: "endTime = 1" or "elsewhere()" is a statement. The keywords
// written with their blank ("if ", "while ") are whole words by it.
bool BeginsWithKeyword(const String& line, const char* keyword)
{
    const size_t length = std::char_traits<char>::length(keyword);
    return BeginsWith(line, keyword) && (line.size() == length || !IsNameByte(line[length], false));
}

// A line that opens the next branch of an if.
bool IsBranchLine(const String& line)
{
    return BeginsWith(line, "elseif ") || BeginsWithKeyword(line, "else");
}

// A return ends the program however it is written: "return", "return;", "return(x)" and "return -- done" end it
// like "return x", as they end a Lua chunk; only a longer name such as "returned = 1" is a statement.
bool IsReturnLine(const String& line)
{
    return BeginsWithKeyword(line, "return");
}

bool IsName(const String& text)
{
    if (text.empty() || !IsNameByte(text[0], true))
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) { return IsNameByte(c, false); });
}

// What the rest of a "local " line declares and what is left to run of it.
struct LocalDeclaration {
    String names;
    // Empty when the line assigns nothing.
    String text;
};

LocalDeclaration ReadLocal(const String& declaration)
{
    // "local function f() ... end" on one line defines f like the plain function statement does.
    if (BeginsWith(declaration, "function ")) {
        String name = declaration.substr(9);
        name.resize(std::min(name.find('('), name.size()));
        return { name, declaration };
    }
    // The names end at an assignment, at a semicolon (what follows it is a statement of its own) or at a comment.
    const size_t comment = declaration.find("--");
    const size_t end = std::min(declaration.find_first_of("=;"), comment);
    if (end == String::npos || end == comment)
        return { declaration.substr(0, end), String() };
    if (declaration[end] == '=')
        return { declaration.substr(0, end), declaration };
    return { declaration.substr(0, end), TrimLeadingWhitespace(declaration.substr(end + 1)) };
}

} // namespace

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

ResumableProgram::ResumableProgram(const StringArray& sourceLines)
    : mValid(true)
{
    StringArray lines;
    lines.reserve(sourceLines.size());
    for (const String& line : sourceLines)
        lines.push_back(TrimLeadingWhitespace(line));
    for (int32_t row = 0; row < static_cast<int32_t>(lines.size()); ++row)
        AppendRow(row, lines);
    PassOverEmptyRows();
}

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

void ResumableProgram::Fail(const char* message)
{
    LogError(message);
    mValid = false;
}

void ResumableProgram::AppendRow(int32_t row, const StringArray& lines)
{
    const int32_t count = static_cast<int32_t>(lines.size());
    const String& line = Line(lines, row);
    String text = line;
    LineKind kind = LineKind::E_statement;
    int32_t next = 0;
    int32_t otherwise = count;
    if (BeginsWith(line, "if ")) {
        text = line + kReturnSuffix;
        kind = LineKind::E_if;
        next = NextStatementLine(row, lines);
        otherwise = IfElseRow(row, row + 1, lines);
    } else if (BeginsWith(line, "elseif ")) {
        text = line.substr(4) + kReturnSuffix;
        kind = LineKind::E_if;
        next = NextStatementLine(row, lines);
        otherwise = IfElseRow(row, row, lines);
    } else if (BeginsWithKeyword(line, "else")) {
        text.clear();
        next = row + 1;
    } else if (BeginsWith(line, "while ")) {
        text = LoopTest(line, true);
        kind = LineKind::E_while;
        next = row + 1;
        otherwise = FindBlockEnd(lines, row + 1, false);
        if (otherwise == -1) {
            Fail("Error reading script, could not find the end of the while loop");
            otherwise = count;
        }
    } else if (BeginsWithKeyword(line, "repeat")) {
        text.clear();
        next = row + 1;
    } else if (line.size() >= 5 && BeginsWith(line, "::") && EndsWith(line, "::")) {
        text.clear();
        next = NextStatementLine(row, lines);
    } else if (BeginsWith(line, "goto ")) {
        text.clear();
        next = FindGotoLabel(row, lines);
    } else if (BeginsWithKeyword(line, "end")) {
        text.clear();
        next = EndSuccessor(row, lines);
    } else if (BeginsWithKeyword(line, "break")) {
        text.clear();
        next = BreakTarget(row, lines);
    } else if (BeginsWith(line, "until ")) {
        text = LoopTest(line, false);
        kind = LineKind::E_until;
        next = NextStatementLine(row, lines);
        otherwise = RepeatRow(row, lines);
    } else if (IsReturnLine(line)) {
        kind = LineKind::E_return;
        next = count;
    } else if (BeginsWith(line, "local ")) {
        text = ReadLocal(line.substr(6)).text;
        next = DeclareLocal(row, lines);
    } else {
        next = NextStatementLine(row, lines);
    }
    mLines.push_back(text);
    mKinds.push_back(static_cast<int32_t>(kind));
    mNextLines.push_back(next);
    mElseLines.push_back(otherwise);
}

// Where a false test of an if or elseif goes: its next branch, or past the whole if.
int32_t ResumableProgram::IfElseRow(int32_t row, int32_t endSearchStart, const StringArray& lines)
{
    const int32_t end = FindBlockEnd(lines, endSearchStart, false);
    if (end == -1) {
        Fail("Error reading script, could not find the end of the if.");
        return static_cast<int32_t>(lines.size());
    }
    const int32_t branch = FindElseBranch(lines, row, end);
    return branch > 0 ? branch : end;
}

// An end closes the nearest open if (go on after it) or while (test the loop again).
int32_t ResumableProgram::EndSuccessor(int32_t row, const StringArray& lines)
{
    int32_t depth = 0;
    for (int32_t r = row - 1; r >= 0; --r) {
        const String& line = Line(lines, r);
        if (BeginsWith(line, "if ")) {
            if (depth <= 0)
                return NextStatementLine(row, lines);
            --depth;
        } else if (BeginsWith(line, "while ")) {
            if (depth <= 0)
                return r;
            --depth;
        } else if (BeginsWithKeyword(line, "end")) {
            ++depth;
        }
    }
    return NextStatementLine(row, lines);
}

int32_t ResumableProgram::BreakTarget(int32_t row, const StringArray& lines)
{
    int32_t depth = 0;
    int32_t bodyStart = -1;
    for (int32_t r = row; r >= 0; --r) {
        const String& line = Line(lines, r);
        if (BeginsWithKeyword(line, "repeat") || BeginsWith(line, "while ")) {
            if (depth <= 0) {
                bodyStart = r + 1;
                break;
            }
            --depth;
        } else if (BeginsWith(line, "if ")) {
            // An if whose end was counted closes that level; otherwise the break lies inside it.
            if (depth > 0)
                --depth;
        } else if (BeginsWithKeyword(line, "end") || BeginsWith(line, "until ")) {
            ++depth;
        }
    }
    if (bodyStart == -1)
        Fail("Error reading script, could not find the start of the block");
    const int32_t target = FindBlockEnd(lines, bodyStart, true);
    if (target == -1) {
        Fail("Error reading script, could not find the end of the block");
        return static_cast<int32_t>(lines.size());
    }
    return target;
}

// A false until test goes back to its repeat row.
int32_t ResumableProgram::RepeatRow(int32_t row, const StringArray& lines)
{
    int32_t depth = 0;
    for (int32_t r = row - 1; r >= 0; --r) {
        const String& line = Line(lines, r);
        if (BeginsWithKeyword(line, "repeat")) {
            if (depth <= 0)
                return r;
            --depth;
        } else if (BeginsWith(line, "until ")) {
            ++depth;
        }
    }
    Fail("Error reading script, could not find start of the repeat");
    return static_cast<int32_t>(lines.size());
}

int32_t ResumableProgram::FindBlockEnd(const StringArray& lines, int32_t start, bool countUntil)
{
    int32_t depth = 0;
    for (int32_t r = start; IsRow(lines, r); ++r) {
        const String& line = Line(lines, r);
        if (BeginsWithKeyword(line, "end") || (countUntil && BeginsWith(line, "until "))) {
            if (depth > 0) {
                --depth;
                continue;
            }
            // The block ended a then-branch: its else branch is skipped too.
            if (IsRow(lines, r + 1) && IsBranchLine(Line(lines, r + 1))) {
                depth = 0;
                continue;
            }
            return r + 1;
        }
        if (BeginsWith(line, "if ") || BeginsWith(line, "while ") || (countUntil && BeginsWithKeyword(line, "repeat")))
            ++depth;
    }
    return -1;
}

int32_t ResumableProgram::FindElseBranch(const StringArray& lines, int32_t opener, int32_t limit)
{
    int32_t depth = 0;
    for (int32_t r = opener + 1; r < limit && IsRow(lines, r); ++r) {
        const String& line = Line(lines, r);
        if (BeginsWithKeyword(line, "end")) {
            if (depth <= 0)
                return -1;
            --depth;
        } else if (BeginsWith(line, "if ") || BeginsWith(line, "while ")) {
            ++depth;
        } else if (depth == 0 && IsBranchLine(line)) {
            return r;
        }
    }
    return -1;
}

int32_t ResumableProgram::NextStatementLine(int32_t row, const StringArray& lines)
{
    int32_t r = row + 1;
    while (IsRow(lines, r) && IsBranchLine(Line(lines, r))) {
        r = FindBlockEnd(lines, r, false);
        if (r == -1)
            return static_cast<int32_t>(lines.size());
    }
    return r;
}

int32_t ResumableProgram::FindGotoLabel(int32_t row, const StringArray& lines)
{
    const String label = "::" + Line(lines, row).substr(5) + "::";
    for (int32_t r = 0; IsRow(lines, r); ++r) {
        if (Line(lines, r) == label)
            return r;
    }
    // A missing label ends the run at the goto; the rest of the program stays runnable.
    LogError("Could not find label to goto");
    return static_cast<int32_t>(lines.size());
}

int32_t ResumableProgram::DeclareLocal(int32_t row, const StringArray& lines)
{
    const String names = ReadLocal(Line(lines, row).substr(6)).names;
    // "local a, b = 1, 2" declares both names.
    size_t start = 0;
    while (start <= names.size()) {
        const size_t comma = std::min(names.find(',', start), names.size());
        const String name = TrimBoth(names.substr(start, comma - start));
        if (IsName(name))
            mLocalNames.push_back(name);
        start = comma + 1;
    }
    return NextStatementLine(row, lines);
}

} // namespace QEN
