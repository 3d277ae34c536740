// Preparing and widening text for system calls.
#include "Engine/NativeText.h"

#include "Base/NativeLabelText.h"
#include "Base/Unicode.h"

#include <algorithm>

namespace QEN {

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
