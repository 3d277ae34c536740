// Changes the value at a property path through an object's own Serialize walk.
#pragma once

#include "Base/SerialPropertyPath.h"

namespace QEN {

class PropertyGetter;

// Applies mVariant at the path: a value, an element count, a removal or move, a dynamic type or a script; it
// also marks the members on the path as overridden unless told to keep the marks.
class PropertyChanger : public SerialPropertyPath {
public:
    PropertyChanger(const StringArray& names, const Array<int32_t>& indices, const std::any& value);
    // Continues from a getter's walk state, path, value, aspects and owner.
    explicit PropertyChanger(const PropertyGetter& getter);
    PropertyChanger(const PropertyChanger& other);
};

} // namespace QEN
