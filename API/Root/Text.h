// Root::Text, least form: the text function that the API definition check needs.
#pragma once

#include "Base/String.h"

namespace Root {

class Text {
public:
    // False for an empty text and a leading digit; else true when every byte is a letter, a digit or "_".
    static bool Func_ValidateIdentifier(const String& text);
};

} // namespace Root
