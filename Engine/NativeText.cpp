// Preparing and widening text for system calls.
#include "Engine/NativeText.h"

#include "Base/NativeLabelText.h"
#include "Base/Unicode.h"

#include <algorithm>

namespace QEN {

String FromNativeText(const String& text, bool mnemonics)
{
    String result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += '\n';
        } else if (mnemonics && c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                ++i;
                result += '&';
            } else {
                result += '_';
            }
        } else if (mnemonics && c == '_') {
            result += "__";
        } else {
            result += c;
        }
    }
    return result;
}

size_t NativeTextLength(const String& text, bool mnemonics)
{
    return Utf8ToUtf16(PrepareNativeText(text, mnemonics)).size();
}

NativeText::NativeText(const String& text, bool mnemonics)
{
    const std::u16string wide = Utf8ToUtf16(PrepareNativeText(text, mnemonics));
    // Wide calls read up to the first zero unit, so a NUL inside the text ends it there.
    m_length = std::min(wide.size(), wide.find(u'\0'));
    m_units = std::make_unique<char16_t[]>(m_length + 1);
    std::copy_n(wide.data(), m_length, m_units.get());
    m_units[m_length] = 0;
}

} // namespace QEN
