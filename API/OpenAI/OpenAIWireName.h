// The text a request sends for a constant of a model or option table.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace OpenAI {

// The names spell the service's ids as identifiers, so "_" stands for "-" and "$" for "." ("gpt_4$1_mini" is sent
// as gpt-4.1-mini).
String WireName(const QEN::StringArray& names, enum_int value);

} // namespace OpenAI
