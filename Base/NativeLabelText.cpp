// Line ends and mnemonic markers of native label text.
#include "Base/NativeLabelText.h"

namespace QEN {

// Builds the native text in one pass over the characters, looking one ahead where CR LF or a
// doubled underscore counts as a single unit.
String PrepareNativeText(const String& text, bool mnemonics)
{
    String result;
    result.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\r':
            // Without this skip the LF of a pair would add a second line end.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += "\r\n";
            break;
        case '\n':
            result += "\r\n";
            break;
        case '&':
            result += mnemonics ? "&&" : "&";
            break;
        case '_':
            if (!mnemonics) {
                result += '_';
            } else if (i + 1 < text.size() && text[i + 1] == '_') {
                // Pairs are taken from the left, so "___x" becomes "_&x".
                ++i;
                result += '_';
            } else {
                result += '&';
            }
            break;
        default:
            result += c;
        }
    }
    return result;
}

} // namespace QEN
