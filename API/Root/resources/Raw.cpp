// The raw resource: its stored form, copies and equality.
#include "API/Root/resources/Raw.h"

#include "API/Root/resources/TypedResourceInternal.h"
#include "Base/Serial.h"

namespace Root {

// Creates, stores, copies and compares a resource whose payload is one block of bytes, leaving all
// else to Resource. A new object goes through Constructor and then PostInit, while a clone takes
// CloneFrom in place of Constructor.
QEN::StrongPtr<Raw> Raw::Func__New()
{
    QEN::StrongPtr<Raw> resource = QEN::NewPtr<Raw>();
    resource->Constructor();
    resource->PostInit();
    return resource;
}

Raw::~Raw()
{
    Destructor();
}

void Raw::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    static const StreamMemory empty;
    serial->SerializeMember("Data", &Data, &empty);
    Resource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Raw::AbstractClone() const
{
    QEN::StrongPtr<Raw> copy = QEN::NewPtr<Raw>(*this);
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

void Raw::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Resource::Overwrite(other);
    const auto* source = dynamic_cast<const Raw*>(other.Ptr());
    // A source of another resource class has already given its base fields above, but Data stays
    // as it was.
    if (!source || source == this)
        return;
    Data = source->Data;
}

bool Raw::operator==(const Raw& other) const
{
    return Resource::Equal(*this, other) && Data == other.Data;
}

} // namespace Root
