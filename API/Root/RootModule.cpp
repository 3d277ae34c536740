// The Root module's single registration table; classes are added here as they are built.
#include "API/Root/RootModule.h"

namespace Root {

void RegisterTypes()
{
}

void RegisterMembers()
{
}

} // namespace Root
