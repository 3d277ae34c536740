// Internal to the DatabaseMySQL module: a statement's placeholders filled with its value, and what is kept of the
// statement so that the server's texts about it reach the log without the value.
#pragma once

#include "Base/String.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace DatabaseMySQL::detail {

// A statement once its value was filled in: the text and where each quoted copy of the value sits in it.
struct FilledStatement {
    String text;
    std::vector<std::pair<size_t, size_t>> values; // start and length of each quoted value
};

// Every "'********'" of the statement replaced by the quoted value, scanning from the start; an inserted value is
// never scanned again.
FilledStatement FillPlaceholders(const String& statement, const String& quoted);

class ValueMask {
public:
    static constexpr const char* kMask = "****";
    // The server quotes far less of a statement or a value than this: longer values are kept only this far.
    static constexpr size_t kKeptBytes = 1024;

    ValueMask() = default;
    // query: the statement as the caller wrote it; escaped: the value as escaped inside the quotes; value: the value
    // as the caller gave it.
    ValueMask(const String& query, const String& escaped, const String& value);

    // The server's text with every copy of the value in it, whole or cut short, escaped or as the server prints
    // bytes ("\xFF"), as the mask. A mask without a value, or of a statement without placeholders, changes nothing.
    String Apply(const String& message) const;

private:
    String m_query;
    String m_escaped;
    String m_value;
    // The value was longer than what is kept.
    bool m_cut = false;
};

} // namespace DatabaseMySQL::detail
