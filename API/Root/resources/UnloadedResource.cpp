// Root::UnloadedResource: its stored reference by URI and its equality.
#include "API/Root/resources/UnloadedResource.h"

#include "API/Root/resources/ObjectResource.h"
#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"

namespace Root {

// Stores, copies and compares a placeholder through its weak link to an object resource. Serialize
// passes that link through the serializer as a resource reference, Overwrite copies only from
// another placeholder, and equality needs the same target as well as matching entries.
QEN::StrongPtr<UnloadedResource> UnloadedResource::Func__New()
{
    QEN::StrongPtr<UnloadedResource> placeholder = QEN::NewPtr<UnloadedResource>();
    placeholder->Constructor();
    placeholder->PostInit();
    return placeholder;
}

void UnloadedResource::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::WeakPtr<QEN::Abstract> reference = Resource.lock();
    serial->SerializeResource("Resource", &reference, Root::NodeOf(ObjectResource::sType), String(), nullptr, false);
    QEN::StrongPtr<QEN::Abstract> resolved = reference.lock();
    // An empty reference clears the link, while one that resolves to an object of another class
    // leaves the previous link in place.
    if (!resolved)
        Resource.reset();
    else if (dynamic_cast<ObjectResource*>(resolved.Ptr()))
        Resource = QEN::StaticCast<ObjectResource>(resolved);
    QEN::Abstract::Serialize(serial);
}

void UnloadedResource::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const UnloadedResource*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
}

bool UnloadedResource::operator==(const UnloadedResource& other) const
{
    // Two expired links both lock to null and count as the same target, so MatchEntries then
    // decides.
    return Resource.lock().Ptr() == other.Resource.lock().Ptr() && MatchEntries(other);
}

} // namespace Root
