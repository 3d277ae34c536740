// The built-in network functions as the registration binds them. The generated glue has no network-function shape
// (send form, sender, dispatch caller): NetNoOp's are written here, and every built-in function is entered in the
// network-function table right after its node is registered, in the description's order.
#include "API/Networking/ConnectionRPC.h"
#include "API/Root/APINode.h"
#include "Engine/GlueLua.h"

namespace Networking {

namespace {

// The dispatch side: runs only inside the dispatch of a call, for a connection that is still connected.
void NetNoOpCaller(Root::Stream&, void*, void*)
{
    const QEN::StrongPtr<ConnectionRPC> connection = ConnectionRPC::Get_ReceivedMessageConnection();
    if (!connection || !connection->Connected)
        return;
    ConnectionRPC::Func_NetNoOp();
}

// The send form: "connection:NetNoOp()" sends the call over that connection instead of running it here.
int SendNetNoOp(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "Networking::ConnectionRPC::_Send_NetNoOp", false, 1, 1);
    const QEN::StrongPtr<ConnectionRPC> connection = QEN::Glue::LuaValue<QEN::StrongPtr<ConnectionRPC>>::Read(state, 1);
    QEN::Glue::LuaValue<bool>::Push(state, ConnectionRPC::Func__Send_NetNoOp(connection));
    return 1;
}

} // namespace

void BindNetNoOp(const QEN::StrongPtr<Root::APINode>& node)
{
    Root::APINode* function = QEN::CheckPointer(node);
    function->ScripterCaller = &NetNoOpCaller;
    function->LuaCaller = &SendNetNoOp;
    ConnectionRPC::sNetNoOp = node;
    ConnectionRPC::Func_RegisterNetworkFunction(node);
}

} // namespace Networking
