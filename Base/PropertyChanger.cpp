// The property changer: a path serializer that writes into the object.
#include "Base/PropertyChanger.h"

#include "Base/PropertyGetter.h"

namespace QEN {

PropertyChanger::PropertyChanger(const StringArray& names, const Array<int32_t>& indices, const std::any& value)
    : SerialPropertyPath(names, indices, true)
{
    mVariant = value;
}

PropertyChanger::PropertyChanger(const PropertyGetter& getter)
    : SerialPropertyPath(getter, true)
{
}

PropertyChanger::PropertyChanger(const PropertyChanger& other)
    : SerialPropertyPath(other, true)
{
}

} // namespace QEN
