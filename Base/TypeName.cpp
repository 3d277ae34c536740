// Display names of types for messages.
#include "Base/TypeName.h"

#include "Base/StringUtil.h"

namespace QEN {

String CloseTemplate(const String& open, const String& argument)
{
    if (!argument.empty() && argument.back() == '>')
        return open + argument + " >";
    return open + argument + ">";
}

String DisplayTypeName(const String& readableName)
{
    // The engine namespace goes first so that the standard string is matched whole, and the
    // handle templates go before the brackets so that a handle names the class it points to.
    static const char* const kReplacements[][2] = {
        { "QEN::", "" },
        { "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >", "String" },
        { "class ", "" },
        { "WeakPtr<", "" },
        { "StrongPtr<", "" },
        { "<", "" },
        { ">", "" },
    };
    String text = readableName;
    for (const auto& replacement : kReplacements)
        text = ReplaceAll(text, replacement[0], replacement[1]);
    return text;
}

} // namespace QEN
