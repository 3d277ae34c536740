// Reads the value at a property path through an object's own Serialize walk.
#pragma once

#include "Base/SerialPropertyPath.h"

namespace QEN {

// Copies the value found at the path into mVariant (an array member addressed as a whole: its element count).
class PropertyGetter : public SerialPropertyPath {
public:
    PropertyGetter(const StringArray& names, const Array<int32_t>& indices);
    PropertyGetter(const PropertyGetter& other);
};

} // namespace QEN
