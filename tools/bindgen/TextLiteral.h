// Texts from the descriptions enter generated code only as string literals or comments, never as code.
#pragma once

#include "Base/String.h"

namespace Bindgen {

// A C++ string literal that reads back as the text.
inline String QuotedLiteral(const String& text)
{
    static const char digits[] = "01234567";
    String result = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += char(c);
        } else if (c == '\n') {
            result += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            // Octal escapes take at most three digits, so a following digit cannot extend them.
            result += '\\';
            result += digits[(c >> 6) & 7];
            result += digits[(c >> 3) & 7];
            result += digits[c & 7];
        } else {
            result += char(c);
        }
    }
    return result + "\"";
}

// A text for a line comment: line breaks would end the comment, so they become blanks.
inline String CommentText(String text)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

} // namespace Bindgen
