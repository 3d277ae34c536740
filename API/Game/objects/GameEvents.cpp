/*
 * Runs an event's handler script and then the script linked to it, for scene objects and key
 * bindings alike. The object overload turns away objects without a script, gathers an EventTarget
 * and passes it to the general overload. That one checks, traces, clears the cancel flag and gives
 * each script to RunHandler, which either calls a native function or runs the script in a context
 * of its own. Handlers answer through the shared SystemInfo::CancelEvent, and QEN::gEngine is
 * switched around native calls. A true result tells the caller to stop.
 */
#include "API/Game/objects/GameEvents.h"

#include "API/Game/input/Keybind.h"
#include "API/Game/objects/Object.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Root/RootEnums.gen.h"

namespace Game {

namespace {

using OwnerHandle = QEN::StrongPtr<Root::Instance>;
using SelfHandle = QEN::StrongPtr<QEN::Abstract>;
using PlainHandler = void (*)(OwnerHandle, SelfHandle);
using ArgumentHandler = void (*)(OwnerHandle, SelfHandle, SelfHandle);

// Logs one line per event: "Tick" on a target "Hero" owned by "Level" gives "Tick: Level.Hero".
// The 3 in the reserve is for the colon, the space and the dot.
void TraceEvent(const Root::APINode& event, const EventTarget& target)
{
    if (!Root::gSystemLogOptions.LogEvents)
        return;
    const int32_t flags = event.EditorFlags;
    if (flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Silent))
        return;
    OwnerHandle owner = target.owner.lock();
    const bool quiet = flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Quiet);
    // A quiet event needs a live owner and must differ from the last event logged, so a run of the
    // same quiet event gives one line until another event is logged.
    if (quiet && (!owner || Root::SystemInfo::LastEvent.Ptr() == &event))
        return;
    Root::SystemInfo::LastEvent = event.Self();
    // Written every frame: one allocation, not one per piece.
    static const String unknown = "???";
    const String& ownerName = owner ? owner->Name : unknown;
    String line;
    line.reserve(event.Name.size() + ownerName.size() + target.name.size() + 3);
    line.append(event.Name).append(": ").append(ownerName).append(".").append(target.name);
    QEN::LogTrace(line);
}

void RunHandler(const EventTarget& target, const QEN::StrongPtr<Root::APINode>& event,
    const QEN::StrongPtr<Root::Script>& script, const QEN::Array<EventArgument>& arguments, bool linked)
{
    // A tick or draw of objects the handler asks for is a walk of its own, not a part of the one that raised it.
    const TreeWalkPause pause;
    // A null script, one in another language and an internal one without a function all go on to
    // the script context below.
    if (script && script->Language == int32_t(Root::Enum_ScriptLanguage::E_Internal) && script->m_InternalFunction) {
        QEN::Engine* saved = QEN::gEngine;
        // The main handler runs with the target's engine current, if it has one; a linked handler
        // keeps the caller's. The saved engine is put back after the call.
        if (!linked && target.engine)
            QEN::gEngine = target.engine;
        // These strong handles keep the owner and the target alive for the length of the native
        // call, and are released before DispatchEvent looks whether the target is gone.
        OwnerHandle owner = target.owner.lock();
        SelfHandle self = target.self.lock();
        // The function's real signature must match the form chosen here, since the casts check
        // nothing. Without extras it gets the owner and the target; with one or more it also gets
        // the first one's object, which may be null. Further extras and plain values do not reach
        // it.
        if (target.native)
            target.native(script->m_InternalFunction, owner, self);
        else if (arguments.empty())
            reinterpret_cast<PlainHandler>(script->m_InternalFunction)(owner, self);
        else
            reinterpret_cast<ArgumentHandler>(script->m_InternalFunction)(owner, self, arguments[0].object);
        QEN::gEngine = saved;
        return;
    }
    QEN::StrongPtr<Root::ObjectResource> objectResource;
    if (dynamic_cast<Root::ObjectResource*>(target.resource.Ptr()))
        objectResource = QEN::StaticCast<Root::ObjectResource>(target.resource);
    QEN::StrongPtr<Root::APINode> classNode = objectResource ? objectResource->Get_ClassNode() : nullptr;
    // Taken before the context is created, because it decides after the run whether this call
    // releases the engine.
    const bool hadEngine = QEN::gEngine != nullptr;
    QEN::StrongPtr<QEN::Abstract> owner = target.owner.lock();
    // With its resource, the scene's named objects are the handler's locals.
    QEN::ScriptContext context
        = QEN::ScriptContext::Create(target.engine, classNode, target.self, event, script, owner, objectResource);
    // An extra's object wins over its value; the value is used only when the object is null.
    for (const EventArgument& argument : arguments)
        context.Local(argument.name) = argument.object ? Root::Variant(argument.object) : argument.value;
    context.mEngine->RunScript(script, context);
    if (!hadEngine)
        context.ReleaseEngine();
}

} // namespace

// Scene objects and key bindings answer the same questions.
template <class T> EventTarget TargetOf(const T& object)
{
    // The target holds the object weakly, so gathering it does not keep the object alive. The
    // native member stays empty here.
    EventTarget target;
    target.self = object.GetThis();
    target.name = object.Name;
    target.owner = object.OwnerInstance;
    target.resource = object.Get_OwnerResource();
    target.engine = object.GetEngine();
    target.frozen = object.IsFrozen();
    return target;
}

EventTarget EventTargetOf(const Object& object)
{
    return TargetOf(object);
}

EventTarget EventTargetOf(const Keybind& keybind)
{
    return TargetOf(keybind);
}

bool DispatchEvent(const EventTarget& target, const QEN::StrongPtr<Root::APINode>& event,
    const QEN::StrongPtr<Root::Script>& handler, const QEN::Array<EventArgument>& arguments, bool frozenGate,
    bool stopChecks)
{
    SelfHandle self = target.self.lock();
    // Tested before the frozen gate: a frozen target without a script returns false and does not
    // stop the caller.
    if (!QEN::HasEventScript(event, self.Ptr(), handler))
        return false;
    if (frozenGate && target.frozen)
        return true;
    if (event)
        TraceEvent(*event, target);
    // Cleared so that a cancel left by an earlier event cannot stop this one. It is not cleared
    // again before the linked script, so without stopChecks a cancel from the handler is still set
    // when the linked script starts.
    Root::SystemInfo::CancelEvent = false;
    // Only the caller's handle may keep the target alive through the handler.
    self = nullptr;
    RunHandler(target, event, handler, arguments, false);
    if (stopChecks && (Root::SystemInfo::CancelEvent || !target.self))
        return true;
    // One level only: a linked script's own link is not followed. It is tested without event or
    // object, so the check rests on the script alone.
    if (handler && handler->LinkedScript && QEN::HasEventScript(nullptr, nullptr, handler->LinkedScript)) {
        RunHandler(target, event, handler->LinkedScript, arguments, true);
        if (stopChecks && (Root::SystemInfo::CancelEvent || !target.self))
            return true;
    }
    return false;
}

bool DispatchEvent(Object& object, const QEN::StrongPtr<Root::APINode>& event,
    const QEN::StrongPtr<Root::Script>& handler, const char* argumentName,
    const QEN::StrongPtr<QEN::Abstract>& argument, bool frozenGate, bool stopChecks)
{
    // Most objects handle most events not at all: answer that before gathering the target.
    if (!QEN::HasEventScript(event, &object, handler))
        return false;
    // A null name means no extras. A name with a null argument still adds an entry, so a native
    // handler is called in its three-argument form with a null object.
    QEN::Array<EventArgument> arguments;
    if (argumentName)
        arguments.push_back({ argumentName, Root::Variant(), argument });
    return DispatchEvent(EventTargetOf(object), event, handler, arguments, frozenGate, stopChecks);
}

} // namespace Game
