// The project's own network functions: entered in the network-function table after the modules' ones, their send
// forms, and a received call's arguments turned into the values their scripts read.
#pragma once

#include "Base/Ptr.h"

namespace QEN {
class Stream;
} // namespace QEN

namespace Root {
class APINode;
using Stream = QEN::Stream;
class StreamVariants;
} // namespace Root

namespace Networking {

// Every function node under the application's node whose network flags name a role, in the order of their URIs, so
// that two running copies of a project number them alike; each one's send form sends it. A preset id that another
// function holds already is refused with an Error.
void RegisterProjectFunctions();
// The same under the given node (the application's node at start-up).
void RegisterProjectFunctions(const QEN::StrongPtr<Root::APINode>& application);

// A script function reads its arguments as values: the arguments of a received call, read from the call's stream by
// the function's declared types, one value per child node. False, after an Error, when an argument has no form on the
// wire.
bool ReadCallArguments(const Root::APINode& function, Root::Stream& wire, Root::StreamVariants& values);

} // namespace Networking
