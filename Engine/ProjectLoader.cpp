// Reading the project, preparing its resources and application node, and giving package-entry formats the package.
#include "Engine/ProjectLoader.h"

#include "API/Root/project/Package.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/RFPackageEntry.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Base/SerialXMLRead.h"
#include "Engine/ApiBuilder.h"
#include "Engine/PackageReader.h"

#include <cstdlib>

namespace QEN {

StrongPtr<Root::Project> gProject;

StrongPtr<Root::Project> LoadProject(const String& projectText)
{
    // The resources leave the process-wide resource list when they go, so they must go before that list does.
    static const bool releaseAtExit = std::atexit([] {
        gProject.reset();
        gPackage.reset();
    }) == 0;
    (void)releaseAtExit;
    gProject = Root::Project::Func__New();
    SerialXMLRead reader;
    reader.Parse(projectText);
    if (reader.HasError()) {
        LogError("project.xml - " + reader.GetError());
    } else {
        reader.SetDomain(gProject);
        gProject->Serialize(&reader);
    }
    gProject->Func_Load();
    gProject->Func_CreateAppNode("App", true);
    ApiBuilder::sAppNodeName = [] { return gProject && gProject->AppNode ? gProject->AppNode->Name : String(); };
    Root::SystemInfo::Set_AppProject(gProject);
    if (!gPackage)
        return gProject;
    for (const StrongPtr<Root::Resource>& resource : gProject->Resources) {
        if (!resource)
            continue;
        if (StrongPtr<Root::RFPackageEntry> entry = resource->FindFormatAs<Root::RFPackageEntry>())
            entry->Package = gPackage;
    }
    return gProject;
}

} // namespace QEN
