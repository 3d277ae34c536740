// ResumableProgram: Lua source rewritten into one row per line, with control flow held in successor rows,
// so that a run can stop after any line and continue there on a later frame.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

#include <cstdint>

namespace QEN {

enum class LineKind : int32_t {
    E_statement = 0,
    E_if = 1,
    E_while = 2,
    E_until = 3,
    E_return = 4,
};

class ResumableProgram {
public:
    ResumableProgram() = default;
    // Never fails: structural errors are logged, clear mValid and fall back to ending the run there.
    explicit ResumableProgram(const StringArray& sourceLines);

    int32_t LineCount() const { return static_cast<int32_t>(mLines.size()); }

    StringArray mLines;
    Array<int32_t> mKinds;
    Array<int32_t> mNextLines;
    Array<int32_t> mElseLines;
    // The same successors with the rows that run nothing (empty statement rows) passed over, for the runner: such a
    // row neither traces nor runs, so nothing can change while a run steps through it. Empty for a program filled
    // in by hand, which runs on the plain successors.
    Array<int32_t> mNextRunLines;
    Array<int32_t> mElseRunLines;
    StringArray mLocalNames;
    bool mValid = false;

    // The searches below work on the lines with their leading white space removed; -1 means not found.
    static int32_t FindBlockEnd(const StringArray& lines, int32_t start, bool countUntil);
    static int32_t FindElseBranch(const StringArray& lines, int32_t opener, int32_t limit);
    static int32_t NextStatementLine(int32_t row, const StringArray& lines);

private:
    int32_t FindGotoLabel(int32_t row, const StringArray& lines);
    int32_t DeclareLocal(int32_t row, const StringArray& lines);
    void AppendRow(int32_t row, const StringArray& lines);
    void PassOverEmptyRows();
    int32_t IfElseRow(int32_t row, int32_t endSearchStart, const StringArray& lines);
    int32_t EndSuccessor(int32_t row, const StringArray& lines);
    int32_t BreakTarget(int32_t row, const StringArray& lines);
    int32_t RepeatRow(int32_t row, const StringArray& lines);
    void Fail(const char* message);
};

// White space as the C locale classifies it; bytes from 0x80 up never count.
String TrimLeadingWhitespace(const String& text);
void TrimTrailingWhitespace(String& text);

} // namespace QEN
