// The Console module's single registration table; classes are added here as they are built.
#include "API/Console/ConsoleModule.h"

namespace Console {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace Console
