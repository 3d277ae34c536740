// A temporary UTF-16 copy of engine text for one call of a system interface that takes wide text.
#pragma once

#include "Base/String.h"

#include <memory>

namespace QEN {

class NativeText {
public:
    // Line breaks become CR LF; with mnemonics "_" marks the mnemonic and "&" is doubled.
    NativeText(const String& text, bool mnemonics);
    NativeText(const NativeText&) = delete;
    NativeText& operator=(const NativeText&) = delete;

    // Zero-terminated; valid while this object lives.
    const char16_t* Get() const { return m_units.get(); }
    // Units before the terminating zero.
    size_t Length() const { return m_length; }

private:
    std::unique_ptr<char16_t[]> m_units;
    size_t m_length = 0;
};

} // namespace QEN
