// The property getter: a path serializer that does not write into the object.
#include "Base/PropertyGetter.h"

namespace QEN {

PropertyGetter::PropertyGetter(const StringArray& names, const Array<int32_t>& indices)
    : SerialPropertyPath(names, indices, false)
{
}

PropertyGetter::PropertyGetter(const PropertyGetter& other)
    : SerialPropertyPath(other, false)
{
}

} // namespace QEN
