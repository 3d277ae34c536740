// The stored form of an array of variants, as a variant stream keeps its content.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Array.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

// Counts above this are refused when an array of variants is read.
constexpr int32_t MaxStoredVariants = 1048576;

// The array as a member of that name, one element per variant. A stored count that is negative or above
// MaxStoredVariants is logged and leaves the array as it was; the member is closed either way.
void SerializeVariants(QEN::Serial* serial, const char* name, QEN::Array<Variant>& variants);

} // namespace Root
