// The Networking module's single registration table; classes are added here as they are built.
#include "API/Networking/NetworkingModule.h"

namespace Networking {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace Networking
