// Engine text and the integer types that API enums are built on.
#pragma once

#include <cstdint>
#include <string>

// Engine text: a length-counted byte string holding UTF-8; it may contain NUL bytes.
using String = std::string;

// Underlying types of generated enums and flag sets.
using enum_int = int32_t;
using enum_int64 = int64_t;
