/*
 * Two editor reports, a control's new parent and a window's new size, are packed into a stream and
 * sent as remote calls over a connection. Registration looks up the two nodes, stores them in the
 * shared handles and attaches the script entry points, so it has to run before a sender uses those
 * handles. A script call passes through an argument count check, typed reads from the Lua stack
 * and the null window check, then reaches the same native sender that C++ code can call directly.
 * Both senders build on one stream layout: the window's URI first, then the function's own values.
 */
#include "API/Networking/EditorNetworkFunctions.h"

#include "API/GUI/WindowResource.h"
#include "API/Networking/NetworkFunctionGlue.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/CheckPointer.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaValues.h"

namespace EditorBase {

QEN::StrongPtr<Root::APINode> NetClientControlParentChangedNode;
QEN::StrongPtr<Root::APINode> NetClientWindowSizeChangedNode;

namespace {

// These full names appear only in the script errors for a wrong argument count or a null window;
// the nodes are looked up by other strings.
constexpr const char* kParentChangedName = "EditorBase::_Send_NetClientControlParentChanged";
constexpr const char* kSizeChangedName = "EditorBase::_Send_NetClientWindowSizeChanged";

// The handle is taken by reference, so the lookup result lands in the shared global that the
// senders read later. The node is checked before its flags are touched, and the bit is added with
// an OR to keep the flags already there.
void RegisterEditorFunction(const char* uri, QEN::StrongPtr<Root::APINode>& handle)
{
    handle = QEN::gAPI->Find(uri);
    QEN::CheckPointer(handle)->GeneratedFlags |= int32_t(Root::Enum_APINodeGeneratedFlags::E_registered);
    if (handle)
        Networking::ConnectionRPC::Func_RegisterNetworkFunction(handle);
}

// The window goes first, by URI, and becomes the stream's resource for the instance ids that follow; a null window
// from a script is refused before anything is written.
QEN::StrongPtr<GUI::WindowResource> ReadEditorWindow(lua_State* state, int index, const char* function)
{
    QEN::StrongPtr<GUI::WindowResource> window
        = QEN::Glue::LuaValue<QEN::StrongPtr<GUI::WindowResource>>::Read(state, index);
    if (!window)
        QEN::LuaRaise(state, String("Window of '") + function + "' is null.");
    return window;
}

// The flag is set while the stream is still empty, so it holds for the URI and for every pointer
// the caller appends afterwards. Whoever extends a message must append after this call, since the
// window has to stay in front.
Root::StreamMemory EditorArguments(const QEN::StrongPtr<GUI::WindowResource>& window)
{
    Root::StreamMemory arguments;
    arguments.Set_Flags(int32_t(Root::Enum_StreamMemoryFlags::E_PointerSwizzle));
    arguments.Func_WriteURI(QEN::StrongPtr<QEN::Abstract>(window));
    return arguments;
}

} // namespace

void RegisterMembers()
{
    RegisterEditorFunction("EditorBase.NetClientControlParentChanged", NetClientControlParentChangedNode);
    RegisterEditorFunction("EditorBase.NetClientWindowSizeChanged", NetClientWindowSizeChangedNode);
    // The script callers can be attached without another null test because both lookups above were
    // already checked.
    NetClientControlParentChangedNode->LuaCaller = &_Send_NetClientControlParentChanged;
    NetClientWindowSizeChangedNode->LuaCaller = &_Send_NetClientWindowSizeChanged;
}

// The connection is tested before any packing, so a call without one costs only the warning. The
// write order (window, first, second, value) is the message layout, and changing it changes what
// the receiver reads. The result is whatever Func_SendRPC answers.
bool Func__Send_NetClientControlParentChanged(const QEN::StrongPtr<Networking::ConnectionRPC>& connection,
    const QEN::StrongPtr<GUI::WindowResource>& window, const QEN::StrongPtr<Root::Instance>& first,
    const QEN::StrongPtr<Root::Instance>& second, int32_t value)
{
    if (!connection) {
        Networking::LogNoConnectionToSend("Func__Send_NetClientControlParentChanged");
        return false;
    }
    Root::StreamMemory arguments = EditorArguments(window);
    arguments.Func_WritePointer(QEN::StrongPtr<QEN::Abstract>(first));
    arguments.Func_WritePointer(QEN::StrongPtr<QEN::Abstract>(second));
    arguments.Func_WriteInt(value);
    return connection->Func_SendRPC(NetClientControlParentChangedNode, arguments, Root::StreamMemory());
}

bool Func__Send_NetClientWindowSizeChanged(const QEN::StrongPtr<Networking::ConnectionRPC>& connection,
    const QEN::StrongPtr<GUI::WindowResource>& window, float width, float height)
{
    if (!connection) {
        Networking::LogNoConnectionToSend("Func__Send_NetClientWindowSizeChanged");
        return false;
    }
    Root::StreamMemory arguments = EditorArguments(window);
    arguments.Func_WriteFloat(width);
    arguments.Func_WriteFloat(height);
    return connection->Func_SendRPC(NetClientWindowSizeChangedNode, arguments, Root::StreamMemory());
}

// Negative indices count from the stack top: with five arguments, -5 is the connection and -1 the
// integer. Nothing may be left pushed between the reads, or each index would name a different
// argument. An integer of 4294967297 is sent as 1.
int _Send_NetClientControlParentChanged(lua_State* state, void*)
{
    const int given = QEN::Glue::LuaGivenCount(state, false);
    // The count comes first because the fixed indices below fit exactly five arguments.
    if (given != 5)
        QEN::LuaArgumentCountError(state, kParentChangedName, 5, given);
    using QEN::Glue::LuaValue;
    const auto connection = LuaValue<QEN::StrongPtr<Networking::ConnectionRPC>>::Read(state, -5);
    const auto window = ReadEditorWindow(state, -4, kParentChangedName);
    const auto first = LuaValue<QEN::StrongPtr<Root::Instance>>::Read(state, -3);
    const auto second = LuaValue<QEN::StrongPtr<Root::Instance>>::Read(state, -2);
    // Only the low 32 bits travel.
    const auto value = int32_t(uint32_t(uint64_t(QEN::LuaReadInteger(state, -1))));
    // A null connection is not a script error here: the sender warns and the script receives
    // false.
    QEN::LuaPushBool(state, Func__Send_NetClientControlParentChanged(connection, window, first, second, value));
    return 1;
}

// The same scheme with four arguments, from the connection at -4 to the height at -1. Lua numbers
// are narrowed to float, so a size may lose precision before it is sent.
int _Send_NetClientWindowSizeChanged(lua_State* state, void*)
{
    const int given = QEN::Glue::LuaGivenCount(state, false);
    if (given != 4)
        QEN::LuaArgumentCountError(state, kSizeChangedName, 4, given);
    using QEN::Glue::LuaValue;
    const auto connection = LuaValue<QEN::StrongPtr<Networking::ConnectionRPC>>::Read(state, -4);
    const auto window = ReadEditorWindow(state, -3, kSizeChangedName);
    const auto width = float(QEN::LuaReadNumber(state, -2));
    const auto height = float(QEN::LuaReadNumber(state, -1));
    QEN::LuaPushBool(state, Func__Send_NetClientWindowSizeChanged(connection, window, width, height));
    return 1;
}

} // namespace EditorBase
