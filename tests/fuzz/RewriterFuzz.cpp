// The resumable-Lua rewriter: source text, one row per line, with the successors of every control line.
#include "FuzzSupport.h"

#include "Engine/ScriptRewriter.h"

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
        const bool test = kind == QEN::LineKind::E_if || kind == QEN::LineKind::E_while || kind == QEN::LineKind::E_until;
        if (kind != QEN::LineKind::E_return && (program.mNextLines[row] < 0 || program.mNextLines[row] > count))
            __builtin_trap();
        if (test && (program.mElseLines[row] < 0 || program.mElseLines[row] > count))
            __builtin_trap();
    }
    return 0;
}
