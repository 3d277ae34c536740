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
#include <unordered_set>
#include <vector>

namespace QEN {

StrongPtr<Root::Project> gProject;

namespace {

// The resources that live before the project is read; they are held, so no new resource can take their address.
struct LiveResources {
    std::vector<StrongPtr<Root::Resource>> held;
    std::unordered_set<const Root::Resource*> known;
};

LiveResources TakeLiveResources()
{
    LiveResources live;
    for (const WeakPtr<Root::Resource>& weak : Root::SystemInfo::Resources) {
        if (StrongPtr<Root::Resource> resource = weak.lock()) {
            live.known.insert(resource.Ptr());
            live.held.push_back(std::move(resource));
        }
    }
    return live;
}

// Every resource the project file made, those written inside other resources' objects included (each one lists
// itself when it is made, so this is a flat walk), reads its package entry from the package.
void HandOutPackage(const LiveResources& before)
{
    for (const WeakPtr<Root::Resource>& weak : Root::SystemInfo::Resources) {
        StrongPtr<Root::Resource> resource = weak.lock();
        if (!resource || before.known.count(resource.Ptr()))
            continue;
        if (StrongPtr<Root::RFPackageEntry> entry = resource->FindFormatAs<Root::RFPackageEntry>())
            entry->Package = gPackage;
    }
}

} // namespace

StrongPtr<Root::Project> LoadProject(const String& projectText)
{
    // The resources leave the process-wide resource list when they go, so they must go before that list does.
    static const bool releaseAtExit = std::atexit([] {
        gProject.reset();
        gPackage.reset();
    }) == 0;
    (void)releaseAtExit;
    gProject = Root::Project::Func__New();
    const LiveResources before = TakeLiveResources();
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
    if (gPackage) {
        for (const StrongPtr<Root::Resource>& resource : gProject->Resources) {
            if (!resource)
                continue;
            if (StrongPtr<Root::RFPackageEntry> entry = resource->FindFormatAs<Root::RFPackageEntry>())
                entry->Package = gPackage;
        }
        HandOutPackage(before);
    }
    return gProject;
}

} // namespace QEN
