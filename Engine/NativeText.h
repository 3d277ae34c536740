// A temporary UTF-16 copy of engine text for one call of a system interface that takes wide text.
#pragma once

#include "Base/String.h"

#include <memory>

namespace QEN {

// Native text back to engine text: every CR LF, lone CR and LF becomes LF; with mnemonics "&&" becomes "&", a single
// "&" becomes "_" and "_" becomes "__".
String FromNativeText(const String& text, bool mnemonics);
// UTF-16 units of the prepared text (PrepareNativeText), without a terminator.
size_t NativeTextLength(const String& text, bool mnemonics);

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
