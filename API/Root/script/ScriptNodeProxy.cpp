// Root::ScriptNodeProxy: creation, equality and the stored form (only the base's).
#include "API/Root/script/ScriptNodeProxy.h"

#include "API/Root/script/ScriptNode.h"
#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<ScriptNodeProxy> ScriptNodeProxy::Func__New()
{
    QEN::StrongPtr<ScriptNodeProxy> proxy = QEN::NewPtr<ScriptNodeProxy>();
    proxy->Constructor();
    proxy->PostInit();
    return proxy;
}

void ScriptNodeProxy::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

bool ScriptNodeProxy::operator==(const ScriptNodeProxy& other) const
{
    return ScriptNode.lock() == other.ScriptNode.lock() && MatchEntries(other);
}

} // namespace Root
