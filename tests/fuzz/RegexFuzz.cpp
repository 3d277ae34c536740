// The regular-expression front: pattern and text both come from the input (pattern, a zero byte, text), and
// the first byte chooses match, search or replace; its bounds must hold for every pattern.
#include "FuzzSupport.h"

#include "API/Root/text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size == 0)
        return 0;
    String pattern;
    String text;
    QENFuzz::Split(QENFuzz::Text(data + 1, size - 1), '\0', pattern, text);
    switch (data[0] % 3) {
    case 0:
        Root::Text::Func_RegexMatch(text, pattern);
        break;
    case 1:
        Root::Text::Func_RegexSearch(text, pattern);
        break;
    case 2:
        Root::Text::Func_RegexReplace(text, pattern, "[$1$&]");
        break;
    }
    return 0;
}
