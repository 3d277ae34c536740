// Line ends in the form the settings file and child command lines were designed around.
#pragma once

#include "Base/String.h"

namespace Root::detail {

// Every lone LF, lone CR and CR LF becomes CR LF.
inline String NativeLineEnds(const String& text)
{
    String result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            result += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

} // namespace Root::detail
