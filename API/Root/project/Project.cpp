// The project's data: its records, stored form, equality and the operations on its resources.
#include "API/Root/project/Project.h"

#include "API/Root/project/Config.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"

namespace Root {

namespace {

// Keeps a project's stored form and its small records, and adds, checks and unloads its resources.
// Serialize hands the records to the serializer, which works through their own Serialize methods,
// and gives it NewNode as the creator for the API node. Resources are listed twice: the project's
// Resources array owns them, while SystemInfo::Resources holds weak handles, which the destructor
// and Func_Unload take out. The template resource type is a weak node handle with its URI text
// beside it, and the getter, setter, serialization and equality all work on that pair.
QEN::StrongPtr<QEN::Abstract> NewNode()
{
    return APINode::Func__New();
}

} // namespace

// ---- Records ----

const QEN::WeakPtr<APINode>& ProjectPlugin::GetType(bool)
{
    return sType;
}

void ProjectPlugin::Serialize(QEN::Serial* serial)
{
    // The serializer takes handles of the base type, so the plug-in goes through a local copy and
    // is cast back afterwards, in both directions.
    QEN::WeakPtr<QEN::Abstract> plugin = Plugin.lock();
    serial->SerializeResource("Plugin", &plugin, Root::NodeOf(Root::Plugin::sType), String(), nullptr, false);
    Plugin = QEN::StaticCast<Root::Plugin>(plugin.lock());

    // With defaults skipped, an entry without a configuration writes no "Config" element at all;
    // otherwise one with a count of 0 is begun.
    if (serial->IsSkippingDefaults() && !Config)
        return;
    QEN::StrongPtr<QEN::Abstract> config = Config;
    int32_t count = config ? 1 : 0;
    serial->Begin("Config", &count, false, true);
    // While the serializer is skipping, Config keeps its value, but End below still has to run to
    // close what Begin opened.
    if (serial->GetSkipDepth() == 0) {
        if (count != 0)
            serial->SerializeDynamic("Config", &config, Root::NodeOf(Root::Config::sType), String());
        else if (!serial->IsWriting())
            config.reset();
        // Reading a count of 0 has emptied the local handle by now, so an entry read over an older
        // one loses its old configuration.
        Config = QEN::StaticCast<Root::Config>(config);
    }
    serial->End("Config", true);
}

bool ProjectPlugin::operator==(const ProjectPlugin& other) const
{
    // Plug-ins are compared as objects, not by name: two records both named "Tools" make the
    // entries unequal. Two handles that are both empty or expired count as the same.
    return Plugin.lock() == other.Plugin.lock() && ObjectEquals(Config, other.Config);
}

const QEN::WeakPtr<APINode>& ProjectResourceFolder::GetType(bool)
{
    return sType;
}

void ProjectResourceFolder::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Path", &Path, String());
    serial->Serialize("Expanded", &Expanded, false);
}

bool ProjectResourceFolder::operator==(const ProjectResourceFolder& other) const
{
    return Path == other.Path && Expanded == other.Expanded;
}

const QEN::WeakPtr<APINode>& ProjectResourceURIHistory::GetType(bool)
{
    return sType;
}

void ProjectResourceURIHistory::Serialize(QEN::Serial* serial)
{
    serial->Serialize("URIOld", &URIOld, String());
    serial->Serialize("URINew", &URINew, String());
    serial->Serialize("Used", &Used, false);
}

bool ProjectResourceURIHistory::operator==(const ProjectResourceURIHistory& other) const
{
    // Checked takes part although it is not stored, so an entry marked as checked differs from the
    // same entry freshly read.
    return URIOld == other.URIOld && URINew == other.URINew && Used == other.Used && Checked == other.Checked;
}

// ---- The project ----

QEN::StrongPtr<Project> Project::Func__New()
{
    QEN::StrongPtr<Project> project = QEN::NewPtr<Project>();
    project->Constructor();
    project->PostInit();
    return project;
}

Project::~Project()
{
    // The resources only this project holds leave the process's list in one pass before they go: one by one, each
    // removal moved every entry after it, and the end of a run grew with the square of the resources.
    Resource::Unlist(Resources);
}

void Project::Serialize(QEN::Serial* serial)
{
    serial->SetDomain(GetThis().lock());
    serial->SetThis(this);
    serial->SerializeDynamicChildren("Resources", &Resources);
    serial->SerializeConnection("Plugins", &Plugins);
    serial->SerializePointer("API", &API, Root::NodeOf(APINode::sType), &NewNode, false);
    serial->SerializeConnection("ResourceURIHistory", &ResourceURIHistory);
    serial->SerializeConnection("ResourceFolders", &ResourceFolders);
    if (serial->IsWriting()) {
        // Writing goes through the getter, so a handle that expired with the old tree is first
        // looked up again by its URI.
        QEN::WeakPtr<APINode> type = Get_TemplateResourceDataType();
        serial->SerializeAPINode("TemplateResourceDataType", &type, String(), false);
    } else {
        QEN::WeakPtr<APINode> type = TemplateResourceDataType;
        serial->SerializeAPINode("TemplateResourceDataType", &type, String(), false);
        // The setter runs only when the node changed. If the handle has expired and reading yields
        // no node either, both sides are empty and the remembered URI survives; calling the setter
        // would clear it and end later look-ups.
        if (type.lock() != TemplateResourceDataType.lock())
            Set_TemplateResourceDataType(type);
    }
    serial->Serialize("ResourceIDCounter", &ResourceIDCounter, 0);
    QEN::Abstract::Serialize(serial);
}

bool Project::operator==(const Project& other) const
{
    if (!ArrayObjectEquals(Resources, other.Resources, -1) || !ArrayEquals(Plugins, other.Plugins, -1)
        || !ArrayEquals(ResourceURIHistory, other.ResourceURIHistory, -1)
        || !ArrayEquals(ResourceFolders, other.ResourceFolders, -1) || !ObjectEquals(API, other.API))
        return false;
    // The types differ only if both node and URI differ. A project whose handle has expired still
    // matches one with a live handle when the URI texts agree.
    if (TemplateResourceDataType.lock() != other.TemplateResourceDataType.lock()
        && m__TypeName_TemplateResourceDataType != other.m__TypeName_TemplateResourceDataType)
        return false;
    // The unresolved maps and cached nodes are compared too, though Serialize does not store them,
    // so two projects with the same stored form can be unequal.
    return ResourceIDCounter == other.ResourceIDCounter && UnresolvedNodes == other.UnresolvedNodes
        && UnresolvedResources == other.UnresolvedResources && CachedAPINodes == other.CachedAPINodes
        && ObjectEquals(AppNode, other.AppNode) && MatchEntries(other);
}

// ---- Resource operations ----

QEN::StrongPtr<Resource> Project::Func_CreateResource(const QEN::StrongPtr<APINode>& type)
{
    QEN::StrongPtr<QEN::Abstract> instance = QEN::CheckPointer(type)->Func_New();
    // Only resource classes may enter the list; anything else would be read back as a resource.
    QEN::StrongPtr<Resource> resource;
    if (instance && dynamic_cast<Resource*>(instance.Ptr()))
        resource = QEN::StaticCast<Resource>(instance);
    Resources.push_back(resource);
    Resource* added = QEN::CheckPointer(Resources.back());
    // Func_Unload recognises the project's resources by this link; without it the new resource
    // would stay in SystemInfo::Resources.
    added->Project = GetThis();
    return resource;
}

bool Project::Func_IsUniqueResourceName(const QEN::StrongPtr<Resource>& resource, const String& name)
{
    for (const QEN::StrongPtr<Resource>& entry : Resources) {
        // The resource does not compete with itself, so its current name counts as free. Others
        // clash only in the same folder: "Icon" in "UI" leaves "Icon" in "Menu" available.
        if (entry.Ptr() == resource.Ptr())
            continue;
        const Resource* given = QEN::CheckPointer(resource);
        const Resource* other = QEN::CheckPointer(entry);
        if (other->FolderPath == given->FolderPath && other->Name == name)
            return false;
    }
    return true;
}

void Project::Func_Unload()
{
    // The loop walks a copy because it erases from the live list. Only the weak entries go; the
    // project's Resources array still owns the objects.
    const QEN::Array<QEN::WeakPtr<Resource>> live = SystemInfo::Resources;
    for (const QEN::WeakPtr<Resource>& handle : live) {
        QEN::StrongPtr<Resource> resource = handle.lock();
        if (QEN::CheckPointer(resource)->Project.lock().Ptr() != this)
            continue;
        QEN::Array<QEN::WeakPtr<Resource>>& list = SystemInfo::Resources;
        // The position is searched for each time, since earlier removals shift the list: after A
        // leaves A, B, C, B is at 0 but still at 1 in the copy.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].lock() == resource) {
                list.erase(list.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        }
    }
}

bool Project::Get_Finished()
{
    bool finished = true;
    for (const QEN::StrongPtr<Resource>& resource : Resources) {
        // The loop goes on after an unfinished resource, so each one is asked on every call. A
        // project without resources is finished.
        if (!QEN::CheckPointer(resource)->Get_Finished())
            finished = false;
    }
    return finished;
}

QEN::WeakPtr<APINode> Project::Get_TemplateResourceDataType()
{
    // A look-up that finds nothing leaves the URI in place, so the next call tries again, for
    // instance after the tree was rebuilt.
    if (!TemplateResourceDataType.lock() && !m__TypeName_TemplateResourceDataType.empty())
        TemplateResourceDataType = APINode::Func_FindURI(m__TypeName_TemplateResourceDataType);
    return TemplateResourceDataType;
}

void Project::Set_TemplateResourceDataType(const QEN::WeakPtr<APINode>& type)
{
    TemplateResourceDataType = type;
    QEN::StrongPtr<APINode> node = type.lock();
    // Handle and URI must change together. An empty or expired handle clears the text as well,
    // which keeps the getter from bringing the former type back.
    m__TypeName_TemplateResourceDataType = node ? node->GetURI() : String();
}

} // namespace Root
