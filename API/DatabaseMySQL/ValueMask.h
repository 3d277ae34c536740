// Internal to the DatabaseMySQL module: what a statement became once its value was filled in, kept so that the
// server's texts about the statement reach the log without the value.
#pragma once

#include "Base/String.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace DatabaseMySQL::detail {

class ValueMask {
public:
    static constexpr const char* kMask = "****";

    ValueMask() = default;
    // sent: the statement as sent; values: where each quoted copy of the value sits in it (start, length); escaped:
    // the value as escaped inside the quotes; value: the value as the caller gave it.
    ValueMask(String sent, std::vector<std::pair<size_t, size_t>> values, String escaped, String value);

    // The server's text with every copy of the value in it, whole or cut short, escaped or as the server prints
    // bytes ("\xFF"), as the mask. A mask without values returns the text as it is.
    String Apply(const String& message) const;

private:
    String MaskQuotedStatement(const String& message) const;
    String MaskedRange(size_t start, size_t length) const;

    String m_sent;
    std::vector<std::pair<size_t, size_t>> m_values;
    String m_escaped;
    String m_value;
};

} // namespace DatabaseMySQL::detail
