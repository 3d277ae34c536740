// Root::Callback: binding a function node to an object and its arguments, calling it, validity and equality.
#include "API/Root/script/Callback.h"

#include "API/Root/script/CCallback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/tree/APINodeInternal.h"
#include "Base/CheckPointer.h"
#include "Engine/Engine.h"

namespace Root {

namespace {

// Binds a function node to an object and a stream of arguments, and calls it later under the
// engine that was current at binding. The function and object are held weakly, so each call locks
// both first and logs a lost callback instead when one has gone. DebugHadThis tells a binding made
// without an object from one whose object has died. The URI is kept beside the node so that the
// function can be looked up again.
constexpr const char* kLost = "Lost callback function: ";

} // namespace

Callback::Callback(
    const QEN::StrongPtr<APINode>& function, const StreamMemory& parameters, const QEN::StrongPtr<QEN::Abstract>& self)
{
    if (!function)
        QEN::LogError("Dead function provided.");
    APINode& node = *QEN::CheckPointer(function);
    // While running, either a native caller or a script is enough to make the function callable;
    // in the other states only a native caller counts.
    if (SystemInfo::State == Enum_SystemState::E_Running) {
        if (!node.ScripterCaller && !node.Get_Script())
            QEN::LogError("Function callback provided with no way to call it: " + node.GetURI());
    } else if (!node.ScripterCaller) {
        QEN::LogError("Function callback provided with no Caller function while in incorrect state: " + node.GetURI());
    }
    if (node.Get_HasInstanceParameter() && !self)
        QEN::LogError("This required for callback that requires instance.");
    Set_Function(function);
    Parameters = parameters;
    This = self;
    if (self) {
        QEN::StrongPtr<APINode> type = NodeOf(self->GetType(false));
        QEN::CheckPointer(type);
        QEN::StrongPtr<APINode> callbackType = Root::NodeOf(CCallback::sType);
        // This is weak, so a native callback object that nobody else holds would die before its
        // first call; ThisStrong keeps it alive as long as the binding.
        if (callbackType && type->Func_IsA(callbackType))
            ThisStrong = self;
    }
    ThisPointer = self.Ptr();
    BoundEngine = QEN::gEngine;
    TickCallTime = 0.0f;
    TickCallInterval = node.TickCallInterval;
    DebugHadThis = self != nullptr;
    DebugFunctionPath = node.GetURI();
}

Callback::Callback(const QEN::StrongPtr<APINode>& function, std::nullptr_t, const QEN::StrongPtr<QEN::Abstract>& self)
{
    Set_Function(function);
    This = self;
    ThisPointer = self.Ptr();
    BoundEngine = QEN::gEngine;
    // A null function is accepted here: the interval then keeps its default of 0.015 and the debug
    // path stays empty.
    if (function) {
        TickCallInterval = function->TickCallInterval;
        DebugFunctionPath = function->GetURI();
    }
    DebugHadThis = self != nullptr;
}

QEN::StrongPtr<APINode> Callback::Get_Function()
{
    // Function is assigned directly rather than through Set_Function, so Quiet and the stored URI
    // survive the repair.
    if (!Function.lock() && !FunctionURI.empty())
        Function = APINode::Func_FindURI(FunctionURI);
    return Function.lock();
}

void Callback::Set_Function(const QEN::WeakPtr<APINode>& function)
{
    Function = function;
    Quiet = nullptr;
    QEN::StrongPtr<APINode> node = Function.lock();
    FunctionURI = node ? node->GetURI() : String();
}

void Callback::Func_CallVoid()
{
    // Hands over the member stream itself, so whatever the function does to its arguments stays in
    // this callback.
    CallVoidWith(Parameters);
}

void Callback::CallVoidInPlace() const
{
    // Most tick entries carry no arguments: an empty stream made afresh costs nothing, a copy of one a few allocations.
    if (Parameters.Get_Data().empty() && Parameters.StrongPointers.empty() && Parameters.Error.empty()) {
        StreamMemory none;
        // The flags are carried over because the emptiness test above does not look at them.
        none.Flags = Parameters.Flags;
        CallVoidWith(none);
        return;
    }
    StreamMemory parameters = Parameters;
    CallVoidWith(parameters);
}

void Callback::CallVoidWith(StreamMemory& parameters) const
{
    EngineSwitch engine(BoundEngine);
    // The two strong references last until the return, so neither the node nor the object can be
    // destroyed during its own call.
    QEN::StrongPtr<APINode> function = Function.lock();
    QEN::StrongPtr<QEN::Abstract> self = This.lock();
    if (function && (!DebugHadThis || self)) {
        // Rewound before every call; otherwise a second call would start reading where the first
        // one stopped.
        parameters.Set_Seek(0);
        function->Func_Call(parameters, self);
        return;
    }
    const Enum_SystemLaunchMode mode = SystemInfo::LaunchMode;
    const bool client = mode == Enum_SystemLaunchMode::E_Client || mode == Enum_SystemLaunchMode::E_Process;
    QEN::LogAt(client ? Enum_LogLevel::E_Warning : Enum_LogLevel::E_Verbose, kLost + DebugFunctionPath);
}

bool Callback::Func_CallBool()
{
    EngineSwitch engine(BoundEngine);
    QEN::StrongPtr<APINode> function = Function.lock();
    QEN::StrongPtr<QEN::Abstract> self = This.lock();
    if (function && (!DebugHadThis || self)) {
        Parameters.Set_Seek(0);
        return function->Func_CallBool(Parameters, self);
    }
    QEN::LogError(kLost + DebugFunctionPath);
    // False can mean a lost callback as well as the function's own answer; only the log tells them
    // apart.
    return false;
}

void Callback::Func_CallVoidObject(const QEN::StrongPtr<QEN::Abstract>& object)
{
    // The replacement outlasts this call: the earlier arguments are gone for later calls too.
    Parameters.Func_Clear();
    Parameters.Func_WritePointer(object);
    Func_CallVoid();
}

bool Callback::Get_Valid() const
{
    // Asked of every tick entry after its call: whether they live, without taking a reference.
    return Function && (!DebugHadThis || This);
}

bool Callback::operator==(const Callback& other) const
{
    QEN::StrongPtr<APINode> function = Function.lock();
    // A live function is compared by node, a dead one by URI. Two different nodes with the same
    // URI still pass the next test, so a function whose node was made anew matches its older
    // binding.
    const bool sameFunction = function ? function == other.Function.lock() : FunctionURI == other.FunctionURI;
    if (!sameFunction && FunctionURI != other.FunctionURI)
        return false;
    if (!(Parameters == other.Parameters))
        return false;
    if (This.lock().Ptr() != other.This.lock().Ptr())
        return false;
    if (!detail::ObjectsEqual(ThisStrong, other.ThisStrong))
        return false;
    // Tick times take part, so two otherwise identical bindings differ once their TickCallTime
    // values do.
    return ThisPointer == other.ThisPointer && BoundEngine == other.BoundEngine && TickCallTime == other.TickCallTime
        && TickCallInterval == other.TickCallInterval && DebugHadThis == other.DebugHadThis
        && DebugFunctionPath == other.DebugFunctionPath;
}

} // namespace Root
