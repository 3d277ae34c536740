// Root::Text, least form: identifier validation in the classic character classes.
#include "API/Root/Text.h"

#include <cctype>

namespace Root {

// The position in the list is the enum value: "Memory_kB" stands at index 3, as E_Memory_kB is 3.
const QEN::StringArray Text::EnumNames_Units { "None", "Memory_Auto1000", "Memory_Auto1024", "Memory_kB", "Memory_MB",
    "Memory_GB", "Memory_TB", "Memory_PB", "Memory_KiB", "Memory_MiB", "Memory_GiB", "Memory_TiB", "Memory_PiB" };
// Here the position is the bit number: "stop_comma" at index 3 belongs to 1 << 3, which is 8.
const QEN::StringArray Text::EnumNames_ExpressionWalkFlags { "stop_symbol", "stop_bracket", "stop_scope", "stop_comma",
    "stop_quote" };

bool Text::Func_ValidateIdentifier(const String& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text) {
        // A plain char may be negative, which std::isalnum does not accept, hence the cast.
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '_')
            return false;
    }
    return true;
}

} // namespace Root
