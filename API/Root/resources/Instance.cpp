// Root::Instance: stored form, cloning, overwrite and equality.
#include "API/Root/resources/Instance.h"

#include "API/Root/resources/Resource.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Root {

namespace {

// Same object, or two of one type that compare equal by that type.
bool MetadataEqual(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    // Two null handles are equal here, so the next test is left with the case of just one null.
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    QEN::StrongPtr<APINode> type = Root::NodeOf(a->GetType(false));
    // Types are compared by node identity; two objects that both lack a node pass on to the checks
    // below.
    if (type.Ptr() != Root::NodeOf(b->GetType(false)).Ptr())
        return false;
    // The type's own comparison decides where it has one; otherwise the entries are matched.
    if (type && type->Get_EqualFunction())
        return type->CompareStructure(a.Ptr(), b.Ptr());
    return a->MatchEntries(*b);
}

} // namespace

QEN::StrongPtr<Instance> Instance::Func__New()
{
    QEN::StrongPtr<Instance> instance = QEN::NewPtr<Instance>();
    instance->Constructor();
    instance->PostInit();
    return instance;
}

QEN::StrongPtr<Resource> Instance::Get_OwnerResource() const
{
    return {};
}

void Instance::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Name", &Name, String());
    serial->Serialize("Tags", &Tags);
    QEN::Abstract::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Instance::AbstractClone() const
{
    return CloneAs(*this);
}

void Instance::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    // A null handle is caught by CheckPointer, while an object of another class leaves this
    // instance unchanged.
    const auto* source = dynamic_cast<const Instance*>(QEN::CheckPointer(other));
    // The assignment also takes over ID, RemoteID, Metadata and OwnerInstance, none of which
    // Serialize names.
    if (source && source != this)
        *this = *source;
}

void Instance::CloneFrom(QEN::Abstract* destination, const QEN::Abstract& source)
{
    CloneObject(destination, source);
}

bool Instance::operator==(const Instance& other) const
{
    // Registration and tree count too: an instance with ID 3 differs from its otherwise equal twin
    // at -1, and owners must be the same object, not merely equal ones.
    return Name == other.Name && ID == other.ID && RemoteID == other.RemoteID && MetadataEqual(Metadata, other.Metadata)
        && Tags == other.Tags && OwnerInstance.lock().Ptr() == other.OwnerInstance.lock().Ptr() && MatchEntries(other);
}

} // namespace Root
