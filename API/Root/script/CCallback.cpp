// Root::CCallback: creation, cloning and the base behaviour of the four calls.
#include "API/Root/script/CCallback.h"

#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"

namespace Root {

// Creates, clones and stores native callback objects, and recognises them by their type node. The
// factory runs Constructor and then PostInit on a fresh object before handing it out.
QEN::StrongPtr<CCallback> CCallback::Func__New()
{
    QEN::StrongPtr<CCallback> object = QEN::NewPtr<CCallback>();
    object->Constructor();
    object->PostInit();
    return object;
}

QEN::StrongPtr<QEN::Abstract> CCallback::AbstractClone() const
{
    return CloneAs(*this);
}

void CCallback::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

bool CCallback::EqualValues(const void* a, const void* b)
{
    // Both pointers must have been made from QEN::Abstract pointers, because a cast from void
    // adjusts no base offset; neither may be null.
    const auto* first = static_cast<const QEN::Abstract*>(a);
    const auto* second = static_cast<const QEN::Abstract*>(b);
    return first->MatchEntries(*second);
}

bool CCallback::IsNativeCallback(const QEN::StrongPtr<QEN::Abstract>& object)
{
    if (!object)
        return false;
    QEN::StrongPtr<APINode> type = Root::NodeOf(object->GetType(false));
    QEN::StrongPtr<APINode> callbackType = Root::NodeOf(sType);
    // False while either type has no node, so Func_IsA is asked only with two live nodes.
    return type && callbackType && type->Func_IsA(callbackType);
}

} // namespace Root
