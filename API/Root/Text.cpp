// Root::Text, least form: identifier validation in the classic character classes.
#include "API/Root/Text.h"

#include <cctype>

namespace Root {

bool Text::Func_ValidateIdentifier(const String& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '_')
            return false;
    }
    return true;
}

} // namespace Root
