// Named templates: a shape's text with {{field}} slots, filled in one pass from a record's fields.
#pragma once

#include "Base/String.h"

#include <initializer_list>
#include <utility>

namespace Bindgen {

using TemplateField = std::pair<const char*, String>;

// The template with each {{name}} replaced by its field's value; a slot without a field is a fault of the
// generator itself and stays visible in the output (the generated code then fails to compile).
String RenderTemplate(const char* text, std::initializer_list<TemplateField> fields);

} // namespace Bindgen
