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

// How the runner takes a row: a plain row; a `local` row, whose results are the values of the names it declares; or a
// gathered chunk (a construct over several lines, or a line of several statements), which runs as a coroutine that a
// pause suspends and resumes where it stood, and whose first result, when it has one, names the exit it took.
enum class RowForm : int32_t {
    E_plain = 0,
    E_local = 1,
    E_gathered = 2,
};

// Where a gathered chunk left: a row to go on at (a break or goto out of the chunk, or its end), or the end of the
// program with the results after the exit's number (a return). The names are the chunk's own top-level locals
// declared by then, handed over as the results after the number, which become run variables.
struct RowExit {
    static constexpr int32_t kReturn = -1;
    int32_t target = 0;
    int32_t firstName = 0;
    int32_t nameCount = 0;
};

struct RowShape {
    RowForm form = RowForm::E_plain;
    // The names a local row or a chunk's exits declare (into mRowNames), and the chunk's exits (into mExits).
    int32_t firstName = 0;
    int32_t nameCount = 0;
    int32_t firstExit = 0;
    int32_t exitCount = 0;
};

class ResumableProgram {
public:
    ResumableProgram() = default;
    // Never fails: structural errors are logged, clear mValid and fall back to ending the run there. The name says
    // which script a line that cannot be placed belongs to.
    explicit ResumableProgram(const StringArray& sourceLines, const String& name = String());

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
    // One shape per row; empty for a program filled in by hand, whose rows are all plain.
    Array<RowShape> mShapes;
    StringArray mRowNames;
    Array<RowExit> mExits;

    const RowShape* ShapeOf(int32_t row) const
    {
        return size_t(row) < mShapes.size() ? &mShapes[size_t(row)] : nullptr;
    }
    // Computes mNextRunLines and mElseRunLines from the plain successors.
    void PassOverEmptyRows();

private:
    friend class ProgramBuilder;
};

// White space as the C locale classifies it; bytes from 0x80 up never count.
String TrimLeadingWhitespace(const String& text);
void TrimTrailingWhitespace(String& text);

} // namespace QEN
