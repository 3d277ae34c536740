// The resumable-Lua rewriter: source text, one row per line, with the successors of every control line.
#include "FuzzSupport.h"

#include "Engine/ScriptRewriter.h"

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    const String text = QENFuzz::Text(data, size);
    QEN::StringArray lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == String::npos ? String::npos : end - start));
        if (end == String::npos)
            break;
        start = end + 1;
    }
    QEN::ResumableProgram program(lines);
    // The runner follows these without checks: each successor must be a row or the end (the row count), and every
    // row needs its kind and successors. A test row also has its false branch.
    const int32_t count = program.LineCount();
    if (program.mKinds.size() != size_t(count) || program.mNextLines.size() != size_t(count)
        || program.mElseLines.size() != size_t(count))
        __builtin_trap();
    for (int32_t row = 0; row < count; ++row) {
        const auto kind = static_cast<QEN::LineKind>(program.mKinds[row]);
        const bool test
            = kind == QEN::LineKind::E_if || kind == QEN::LineKind::E_while || kind == QEN::LineKind::E_until;
        if (kind != QEN::LineKind::E_return && (program.mNextLines[row] < 0 || program.mNextLines[row] > count))
            __builtin_trap();
        if (test && (program.mElseLines[row] < 0 || program.mElseLines[row] > count))
            __builtin_trap();
    }
    // The runner takes the successors that pass over empty rows in their place: one for each successor, in the same
    // bounds, and one that differs went from an empty row to a row that runs or to the end.
    if (program.mNextRunLines.size() != size_t(count) || program.mElseRunLines.size() != size_t(count))
        __builtin_trap();
    const auto empty = [&](int32_t row) {
        return row >= 0 && row < count && program.mLines[row].empty()
            && program.mKinds[row] == int32_t(QEN::LineKind::E_statement);
    };
    for (int32_t row = 0; row < count; ++row) {
        for (const auto& [plain, run] : { std::pair { program.mNextLines[row], program.mNextRunLines[row] },
                 std::pair { program.mElseLines[row], program.mElseRunLines[row] } }) {
            if (plain >= 0 && plain <= count && (run < 0 || run > count))
                __builtin_trap();
            if (run != plain && (!empty(plain) || empty(run)))
                __builtin_trap();
        }
    }
    return 0;
}
