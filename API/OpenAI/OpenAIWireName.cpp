// The wire texts of the model and option tables.
#include "API/OpenAI/OpenAIWireName.h"

#include "Base/EnumNames.h"

namespace OpenAI {

String WireName(const QEN::StringArray& names, enum_int value)
{
    String text = QEN::EnumNameOf(names, value);
    for (char& c : text) {
        if (c == '_')
            c = '-';
        else if (c == '$')
            c = '.';
    }
    return text;
}

} // namespace OpenAI
