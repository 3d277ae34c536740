// Registration of the Audio module: its types and its member callers.
#pragma once

#include "Base/Ptr.h"

namespace Root {
class APINode;
} // namespace Root

namespace Audio {

void RegisterTypes();
void RegisterMembers();
// Run by the registration right after the module tick's node is bound: the frame tick calls it from then on.
void RegisterTickCallback(const QEN::StrongPtr<Root::APINode>& tick);

} // namespace Audio
