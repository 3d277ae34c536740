// Interned texts: a 32-bit handle per distinct text, so equal texts compare and hash by one integer.
#pragma once

#include "Base/String.h"

#include <cstdint>
#include <functional>

namespace QEN {

class InternedString {
public:
    InternedString() = default;
    // Enters the text into the process-wide table when it is new.
    explicit InternedString(const String& text);

    // The text of the handle; the reference stays valid for the whole run.
    const String& Get() const;

    bool operator==(const InternedString& other) const { return index == other.index; }

    uint32_t index = 0;
};

// The handle of text; the first text interned gets index 0, each new one the next index.
InternedString InternString(const String& text);

} // namespace QEN

template <> struct std::hash<QEN::InternedString> {
    size_t operator()(const QEN::InternedString& value) const noexcept { return value.index; }
};
