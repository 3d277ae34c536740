// The Root module's single registration table; classes are added here as they are built.
#include "API/Root/RootModule.h"

#include "API/Root/InstanceModel.h"
#include "API/Root/ProjectTypes.h"
#include "API/Root/ResourceTypes.h"
#include "API/Root/VariantPropertyAccess.h"

namespace Root {

void RegisterTypes()
{
    InstallObjectModel();
    RegisterResourceTypes();
    RegisterProjectTypes();
    VariantPropertyAccess::Install();
}

// RegisterMembers is generated from the description (the RootGlue library).

} // namespace Root
