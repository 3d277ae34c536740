// The connection base: listing, tick entry, removal on destruction and the module's plug-in hooks.
#include "API/Networking/Connection.h"

#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/ConnectionWake.h"
#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/WeakArray.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "Platform/Socket.h"

#include <typeinfo>

namespace Networking {

namespace {

constexpr const char* kTickFunction = "Networking.Connection.Tick";

QEN::StrongPtr<Root::APINode> TickFunctionNode()
{
    return QEN::gAPI ? QEN::gAPI->Find(kTickFunction) : nullptr;
}

// A raw connection's own tick through the tick function's native caller (what the entry's call runs), that would end
// at its quiet check. Set only on the entries of native raw connections (an object keeps its type); a script's class
// may still come to stand in for the native one.
bool QuietTick(const Root::Callback& entry)
{
    const Root::APINode* function = entry.Function.PtrIfAlive();
    if (!function || !function->ScripterCaller || function->Is(Root::Enum_APINodeType::E_unresolved))
        return false;
    QEN::Abstract* self = entry.This.PtrIfAlive();
    if (!self || (self->mMeta && &self->GetType(false) != &ConnectionRaw::sType))
        return false;
    return static_cast<ConnectionRaw&>(*self).TickEndsQuiet();
}

} // namespace

Connection::~Connection()
{
    // No handle to this object locks any more: entries are matched by the control block they share with the
    // object's own weak self.
    const QEN::PtrBlock* self = QEN::Abstract::GetThis().Block();
    for (int32_t index = 0; self && index < int32_t(Connections.size()); ++index) {
        if (Connections[size_t(index)].Block() == self) {
            Connections.RemoveAt(index);
            break;
        }
    }
    if (QEN::gAPI)
        Root::SystemInfo::Func_UnregisterTick(TickFunctionNode(), this);
}

void Connection::Constructor()
{
    QEN::Abstract::Constructor();
    Connections.push_back(GetThis());
}

void Connection::PostInit()
{
    QEN::Abstract::PostInit();
    // Without an API tree there is no function to bind: nothing ticks the connection then.
    QEN::StrongPtr<Root::APINode> function = TickFunctionNode();
    if (!function)
        return;
    Root::Callback tick(function, nullptr, GetThis().lock());
    tick.BoundEngine = QEN::gEngine;
    tick.TickCallInterval = function->TickCallInterval;
    if (typeid(*this) == typeid(ConnectionRaw))
        tick.Quiet = &QuietTick;
    Root::SystemInfo::Func_RegisterTick(tick);
}

void Connection::Serialize(QEN::Serial* serial)
{
    QEN::Abstract::Serialize(serial);
}

void Connection::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const Connection* source = static_cast<const Connection*>(QEN::CheckPointer(other));
    QEN::Abstract::operator=(*source);
    Owner = source->Owner;
}

bool Connection::EqualsConnection(const Connection& other) const
{
    return Owner.lock() == other.Owner.lock() && MatchEntries(other);
}

void Connection::Func__Insert_Connections(const QEN::WeakPtr<Connection>& before, const QEN::WeakPtr<Connection>& item)
{
    QEN::InsertBeforeEntry(Connections, before, item);
}

void Connection::Func__SetAt_Connections(int32_t index, const QEN::WeakPtr<Connection>& item)
{
    Connections.at(index) = item;
}

void Func_PluginInit()
{
    Platform::IgnoreBrokenPipe();
    QEN::FrameTickHooks hooks = QEN::GetFrameTickHooks();
    hooks.CollectWakeSockets = &CollectWakeSockets;
    hooks.TakeAnswerAwaited = &TakeAnswerAwaited;
    QEN::SetFrameTickHooks(hooks);
}

void Func_PluginEnd() { }

void Func_PluginTerminate()
{
    Connection::Connections.clear();
}

} // namespace Networking
