// Two network functions of the editor's own API, compiled with the Networking module: the report that a window's
// control got a new parent, and the report that a window's size changed. Start-up never registers them; a process
// that does gets their send forms on the two nodes and network ids for them.
#pragma once

#include "API/Networking/ConnectionRPC.h"
#include "API/Root/tree/APINode.h"
#include "Base/Ptr.h"

struct lua_State;

namespace GUI {
class WindowResource;
} // namespace GUI

namespace Root {
class Instance;
} // namespace Root

namespace EditorBase {

// Filled by RegisterMembers; the senders send calls of these nodes.
extern QEN::StrongPtr<Root::APINode> NetClientControlParentChangedNode;
extern QEN::StrongPtr<Root::APINode> NetClientWindowSizeChangedNode;

// Finds both nodes (a missing one stops the process), gives them network ids and their send forms.
void RegisterMembers();

// Pack the arguments behind the window's URI and send the call; false (after a warning) without a connection.
bool Func__Send_NetClientControlParentChanged(const QEN::StrongPtr<Networking::ConnectionRPC>& connection,
    const QEN::StrongPtr<GUI::WindowResource>& window, const QEN::StrongPtr<Root::Instance>& first,
    const QEN::StrongPtr<Root::Instance>& second, int32_t value);
bool Func__Send_NetClientWindowSizeChanged(const QEN::StrongPtr<Networking::ConnectionRPC>& connection,
    const QEN::StrongPtr<GUI::WindowResource>& window, float width, float height);

// The send forms scripts call: the connection and every argument, the sender's answer as 0 or 1.
int _Send_NetClientControlParentChanged(lua_State* state, void* self);
int _Send_NetClientWindowSizeChanged(lua_State* state, void* self);

} // namespace EditorBase
