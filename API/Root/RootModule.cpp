// The Root module's single registration table; classes are added here as they are built.
#include "API/Root/RootModule.h"

#include "API/Root/InstanceModel.h"

namespace Root {

void RegisterTypes()
{
    InstallObjectModel();
}

void RegisterMembers() { }

} // namespace Root
