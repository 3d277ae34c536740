// Base64 of byte strings: the standard alphabet with "=" padding and no line breaks.
#pragma once

#include "Base/String.h"

namespace QEN {

String EncodeBase64(const String& bytes);
// The decoded bytes; a text that is not valid Base64 gives an empty result.
String DecodeBase64(const String& text);

} // namespace QEN
