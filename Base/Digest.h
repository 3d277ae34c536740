// Hexadecimal digests of byte strings: MD5, SHA-1 and SHA-256, lower case.
#pragma once

#include "Base/String.h"

#include <cstddef>

namespace QEN {

String Md5Hex(const String& bytes);
String Md5Hex(const void* start, size_t length);
String Sha1Hex(const String& bytes);
String Sha256Hex(const String& bytes);

} // namespace QEN
