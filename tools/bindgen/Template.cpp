// The one-pass template filler.
#include "tools/bindgen/Template.h"

#include <cstring>

namespace Bindgen {

// Fills a template in a single pass from left to right; inserted values are not scanned again, so
// braces inside a value stay plain text.
String RenderTemplate(const char* text, std::initializer_list<TemplateField> fields)
{
    String out;
    const char* position = text;
    while (const char* open = std::strstr(position, "{{")) {
        const char* close = std::strstr(open + 2, "}}");
        if (!close)
            break;
        out.append(position, open);
        const String name(open + 2, close);
        const TemplateField* found = nullptr;
        // The search has no break, so of two fields with the same name the later one wins.
        for (const TemplateField& field : fields)
            if (name == field.first)
                found = &field;
        out += found ? found->second : String(open, close + 2);
        position = close + 2;
    }
    return out + position;
}

} // namespace Bindgen
