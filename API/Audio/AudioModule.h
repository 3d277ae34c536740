// Registration of the Audio module: its types and its member callers.
#pragma once

#include "Base/Ptr.h"
#include "Engine/TypeRows.h"

namespace Root {
class APINode;
} // namespace Root

namespace Audio {

// The shapes the generated type rows bind with, and the rows themselves, in the description's order.
using QEN::BindCreatable;
using QEN::BindPlain;
using QEN::TypeRow;
const TypeRow* TypeRows(size_t& count);

void RegisterTypes();
void RegisterMembers();
// Run by the registration right after the module tick's node is bound: the frame tick calls it from then on.
void RegisterTickCallback(const QEN::StrongPtr<Root::APINode>& tick);

} // namespace Audio
