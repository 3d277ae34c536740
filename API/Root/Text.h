// Root::Text, least form: the text function that the API definition check needs.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace Root {

class Text {
public:
    enum class Enum_Units : enum_int {
        E_None = 0,
        E_Memory_Auto1000 = 1,
        E_Memory_Auto1024 = 2,
        E_Memory_kB = 3,
        E_Memory_MB = 4,
        E_Memory_GB = 5,
        E_Memory_TB = 6,
        E_Memory_PB = 7,
        E_Memory_KiB = 8,
        E_Memory_MiB = 9,
        E_Memory_GiB = 10,
        E_Memory_TiB = 11,
        E_Memory_PiB = 12,
    };
    enum class Enum_ExpressionWalkFlags : enum_int {
        E_stop_symbol = 1 << 0,
        E_stop_bracket = 1 << 1,
        E_stop_scope = 1 << 2,
        E_stop_comma = 1 << 3,
        E_stop_quote = 1 << 4,
    };
    static const QEN::StringArray EnumNames_Units;
    static const QEN::StringArray EnumNames_ExpressionWalkFlags;

    // False for an empty text and a leading digit; else true when every byte is a letter, a digit or "_".
    static bool Func_ValidateIdentifier(const String& text);
};

} // namespace Root
