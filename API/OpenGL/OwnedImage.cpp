// Owned members: what a loading pass makes, and when a member missing from the stored data is kept.
#include "API/OpenGL/OwnedImage.h"

#include "API/Root/tree/APINode.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"

namespace OpenGL {

void detail::WarnIfAbstract(const QEN::StrongPtr<Root::APINode>& type)
{
    QEN::StrongPtr<Root::APINode> abstractType = Root::NodeOf(QEN::Abstract::sType);
    if (abstractType && abstractType == type)
        QEN::LogWarning("Creating a dummy Abstract instance.");
}

QEN::StrongPtr<QEN::Abstract> detail::NewOfType(const QEN::StrongPtr<Root::APINode>& type)
{
    return QEN::CheckPointer(type)->Func_New();
}

bool detail::KeepsAbsentMember(QEN::Serial& serial, const char* name)
{
    if (!name)
        QEN::FailAssertion("attribute");
    // Only a pass that reads stored data may empty a live member: a writer or visitor gets here only when the
    // nesting limit cut its count, and must leave the object alone.
    if (!serial.IsParenting())
        return true;
    // A record read on its own has no this-object to ask; its member then has no declared default.
    const QEN::StrongPtr<QEN::Abstract>& self = serial.GetThis();
    if (!self)
        return false;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(self->GetType(false));
    if (!type)
        return false;
    QEN::StrongPtr<Root::APINode> node = type->Func_FindChild({ String(name) }, false);
    return node && (!node->Get_DefaultObject().IsEmpty() || (!node->Default.empty() && node->Default != "null"));
}

void SerializeOwnedImage(QEN::Serial* serial, const char* name, QEN::StrongPtr<Root::Image>* member)
{
    SerializeOwned<Root::Image>(serial, name, member, Root::NodeOf(Root::Image::sType), &Root::Image::Func__New);
}

} // namespace OpenGL
