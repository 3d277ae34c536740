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
#include "Base/Unicode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/PackageReader.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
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

// Where a child element of the project's <Resources> stands: its line, counted from 1, and its name as written.
struct ElementPlace {
    size_t line = 0;
    std::string_view name;
};

// The child elements of the root element's first <Resources>, in document order, as the reader took them. The element
// tree keeps no positions, so the text is scanned again, only when an element made no resource. The document parsed,
// so the scan only steps over what holds no elements: declarations, comments, character data and quoted values.
std::vector<ElementPlace> ResourceElements(std::string_view text)
{
    std::vector<ElementPlace> places;
    size_t at = 0;
    size_t line = 1;
    auto moveTo = [&](size_t to) {
        to = std::min(to, text.size());
        line += size_t(std::count(text.begin() + long(at), text.begin() + long(to), '\n'));
        at = to;
    };
    auto skipPast = [&](std::string_view end) {
        const size_t found = text.find(end, at);
        moveTo(found == std::string_view::npos ? text.size() : found + end.size());
    };
    size_t open = 0; // elements open at the position
    bool inResources = false;
    bool resourcesSeen = false;
    while (at < text.size()) {
        moveTo(text.find('<', at));
        const std::string_view rest = text.substr(at);
        if (rest.empty())
            break;
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            skipPast(">");
        } else if (rest.starts_with("</")) {
            skipPast(">");
            open = open > 0 ? open - 1 : 0;
            if (inResources && open < 2)
                break;
        } else {
            const size_t nameEnd = std::min(rest.find_first_of(" \t\r\n/>"), rest.size());
            const std::string_view name = rest.substr(1, nameEnd - 1);
            const size_t tagLine = line;
            // The tag ends at the first '>' outside a quoted value.
            size_t end = nameEnd;
            for (char quote = 0; end < rest.size() && (quote || rest[end] != '>'); ++end) {
                if (quote ? rest[end] == quote : rest[end] == '"' || rest[end] == '\'')
                    quote = quote ? 0 : rest[end];
            }
            const bool empty = end > 0 && end < rest.size() && rest[end - 1] == '/';
            if (inResources && open == 2)
                places.push_back({ tagLine, name });
            if (open == 1 && !resourcesSeen && name == "Resources") {
                resourcesSeen = true;
                inResources = !empty;
                if (empty)
                    break;
            }
            moveTo(at + end + 1);
            if (!empty)
                ++open;
        }
    }
    return places;
}

// A resource element whose class is unknown, or no resource class, made no resource: the project goes on without it,
// and the Error names where the element stands.
void LeaveOutMissingResources(Root::Project& project, const String& projectText)
{
    if (std::none_of(
            project.Resources.begin(), project.Resources.end(), [](const auto& resource) { return !resource; }))
        return;
    const std::vector<ElementPlace> places = ResourceElements(projectText);
    decltype(project.Resources) kept;
    kept.reserve(project.Resources.size());
    for (size_t i = 0; i < project.Resources.size(); ++i) {
        if (project.Resources[i]) {
            kept.push_back(std::move(project.Resources[i]));
            continue;
        }
        if (i < places.size())
            LogError("project.xml line " + std::to_string(places[i].line) + ": the resource element <"
                + SanitizeUtf8(places[i].name) + "> names no resource class; the project goes on without it.");
        else
            LogError("project.xml: resource element " + std::to_string(i + 1)
                + " of <Resources> names no resource class; the project goes on without it.");
    }
    project.Resources = std::move(kept);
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
        LeaveOutMissingResources(*gProject, projectText);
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
