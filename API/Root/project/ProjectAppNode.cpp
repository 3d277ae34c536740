// Project load, the application node "App" and the plug-in configuration look-up.
#include "API/Root/project/Config.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"

#include <unordered_set>
#include <vector>

namespace Root {

namespace {

using Node = QEN::StrongPtr<APINode>;

Node CloneNode(const Node& node)
{
    return QEN::StaticCast<APINode>(QEN::CheckPointer(node)->AbstractClone());
}

void AppendCopy(APINode& target, const Node& source)
{
    Node copy = CloneNode(source);
    target.Children.push_back(copy);
    copy->Parent = target.Self();
}

Node NewNode(Enum_APINodeType type, const String& name)
{
    Node node = APINode::Func__New();
    node->NodeType = int32_t(type);
    node->Name = name;
    return node;
}

// The namespace node of the resource's folder under the application node, made one level at a time; a child of
// the same name that is not a namespace is left beside the new one.
APINode* FolderTarget(APINode& appNode, const String& folderPath)
{
    APINode* target = &appNode;
    if (folderPath.empty())
        return target;
    for (const String& segment : QEN::SplitString(folderPath, "/")) {
        Node found = target->Func_FindChild({ segment }, false);
        if (found && found->Is(Enum_APINodeType::E_namespace)) {
            target = found.Ptr();
            continue;
        }
        Node folder = NewNode(Enum_APINodeType::E_namespace, segment);
        target->Children.push_back(folder);
        folder->Parent = target->Self();
        target = folder.Ptr();
    }
    return target;
}

Node ArgumentProperty(const String& name, const QEN::WeakPtr<APINode>& type)
{
    Node node = NewNode(Enum_APINodeType::E_property, name);
    node->Flags = int32_t(Enum_APINodeFlags::E_pointer);
    node->GeneratedFlags = int32_t(Enum_APINodeGeneratedFlags::E_argument);
    node->Set_Type(type);
    return node;
}

// The members a script declares for itself.
template <class S> void AddScriptMembers(APINode& appNode, const S& script)
{
    if (script.API) {
        for (const Node& child : script.API->Children)
            appNode.AddChild(CloneNode(child));
    }
}

// Enumerations whose constants a script supplies get them anew, in the copy and in the node it was copied from.
void RunEnumScripts(APINode& appNode)
{
    std::vector<APINode*> scripted;
    for (const Node& child : appNode.Children) {
        APINode* node = QEN::CheckPointer(child);
        if (!node->Is(Enum_APINodeType::E_enum) && !node->Is(Enum_APINodeType::E_flags))
            continue;
        if (node->Get_EnumScript() && node->Get_EnumScript()->Get_Valid())
            scripted.push_back(node);
    }
    // Making a script engine publishes the whole API tree to it: not worth it when no script is to run.
    if (scripted.empty())
        return;
    QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
    const bool temporaryEngine = context.mPreviousEngine == nullptr;
    for (APINode* node : scripted) {
        APINode* origin = QEN::CheckPointer(node->CloneSource);
        context.mEngine->RunScript(node->Get_EnumScript(), context);
        const QEN::Array<Variant> values = context.Returned().Get_Array();
        origin->Children.clear();
        node->Children.clear();
        for (const Variant& value : values) {
            Node constant = NewNode(Enum_APINodeType::E_const, Text::Func_CleanIdentifier(value.Get_String()));
            origin->AddChild(constant);
            node->AddChild(CloneNode(constant));
        }
    }
    if (temporaryEngine)
        context.ReleaseEngine();
}

// A new configuration of the type; a type that is no configuration class gives none.
QEN::StrongPtr<Config> NewConfig(APINode& type)
{
    QEN::StrongPtr<QEN::Abstract> object = type.Func_New();
    if (!object || !dynamic_cast<Config*>(object.Ptr()))
        return {};
    return QEN::StaticCast<Config>(object);
}

// A type that the project's own API names and that exists nowhere (a typo in project.xml) would reach the script engine
// as a node of no type kind: the node is left without a type, with one Error naming it for each rebuild's same fault.
// The walk is the app node's tree before its members are spawned, kept iterative and once per node.
void LeaveOutMissingTypes(APINode& appNode, std::unordered_set<String>& reported)
{
    std::vector<APINode*> pending { &appNode };
    std::unordered_set<const APINode*> seen;
    while (!pending.empty()) {
        APINode* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second)
            continue;
        if (node != &appNode) {
            Node type = node->Get_Type().lock();
            if (type && type->Is(Enum_APINodeType::E_unresolved)) {
                const String named = node->TypeURI.empty() ? type->Name : node->TypeURI;
                const String uri = node->GetURI();
                if (reported.insert(uri + "\n" + named).second)
                    QEN::LogError(
                        uri + " names the type " + named + ", which does not exist: it is left without a type.");
                node->Set_Type({});
            }
        }
        for (const Node& child : node->Children) {
            if (child)
                pending.push_back(child.Ptr());
        }
    }
}

} // namespace

bool Project::Func_Load()
{
    if (!API)
        API = APINode::Func__New();
    API->Name = "App";
    for (const QEN::StrongPtr<Resource>& resource : Resources) {
        if (!resource)
            return false;
        if (resource->ID == 0)
            resource->ID = Func_NewResourceID();
        resource->CachedURI = resource->GetURI();
    }
    return true;
}

int32_t Project::Func_NewResourceID()
{
    int32_t counter = ResourceIDCounter;
    if (counter == 0) {
        for (const QEN::StrongPtr<Resource>& resource : Resources)
            counter = std::max(counter, QEN::CheckPointer(resource)->ID);
    }
    ResourceIDCounter = counter + 1;
    return ResourceIDCounter;
}

void Project::Func_CreateAppNode(const String& name, bool insertFirst)
{
    APINode* root = QEN::CheckPointer(QEN::gAPI ? QEN::gAPI->GetRoot() : APINode::GetTreeRoot());
    if (Node existing = root->Func_FindChild({ name }, false)) {
        for (size_t i = 0; i < root->Children.size(); ++i) {
            if (root->Children[i] == existing) {
                root->Children.RemoveAt(static_cast<int32_t>(i));
                break;
            }
        }
        root->ChildNameCache.Clear();
    }
    AppNode = NewNode(Enum_APINodeType::E_namespace, name);
    if (insertFirst)
        root->InsertChild(0, AppNode);
    else
        root->AddChild(AppNode);
}

void Project::Func_UpdateAppNode(const QEN::StrongPtr<Script>& script, const QEN::StrongPtr<APINode>& function,
    const QEN::StrongPtr<APINode>& ownerType, const QEN::StrongPtr<QEN::Abstract>& thisObject)
{
    if (QEN::gAPI)
        QEN::gAPI->ClearCache();
    CachedAPINodes.Clear();
    ForgetDoneNodes();
    QEN::LogDebug("Updated App node.");

    APINode* appNode = QEN::CheckPointer(AppNode);
    appNode->Children.clear();
    appNode->ChildNameCache.Clear();
    for (const Node& child : QEN::CheckPointer(API)->Children)
        AppendCopy(*appNode, child);
    appNode->CloneSource = API;

    for (const QEN::StrongPtr<Resource>& handle : Resources) {
        Resource* resource = QEN::CheckPointer(handle);
        resource->Func_UpdateAPI("App", String());
        if (!resource->API)
            continue;
        APINode* target = FolderTarget(*appNode, resource->FolderPath);
        for (const Node& child : resource->API->Children)
            AppendCopy(*target, child);
    }

    if (script)
        AddScriptMembers(*appNode, *script);
    if (ownerType || thisObject || (function && function->Get_HasInstanceParameter())) {
        QEN::WeakPtr<APINode> thisType;
        if (thisObject)
            thisType = NodeOf(thisObject->GetType(false));
        else if (ownerType)
            thisType = ownerType;
        else
            thisType = function->Parent;
        appNode->AddChild(ArgumentProperty("this", thisType));
        if (ownerType && thisObject)
            appNode->AddChild(ArgumentProperty("owner", ownerType));
    }
    if (function) {
        for (const Node& argument : function->Children) {
            Node copy = CloneNode(argument);
            copy->NodeType = int32_t(Enum_APINodeType::E_property);
            copy->GeneratedFlags |= int32_t(Enum_APINodeGeneratedFlags::E_argument);
            appNode->AddChild(copy);
        }
    }
    LeaveOutMissingTypes(*appNode, m_reportedTypes);
    if (QEN::gAPI)
        QEN::gAPI->SpawnNode(AppNode);

    if (!script && !function && !ownerType && !thisObject && SystemInfo::Get_AppProject().lock())
        RunEnumScripts(*appNode);
}

QEN::StrongPtr<Root::Config> Project::Func_GetPluginConfig(const QEN::StrongPtr<APINode>& type, bool create)
{
    for (const ProjectPlugin& entry : Plugins) {
        if (entry.Config && Root::NodeOf(entry.Config->GetType(false)) == type)
            return entry.Config;
    }
    // A configuration class the tree lacks (its description did not describe it) has no configuration.
    if (!type)
        return {};
    const APINode* module = QEN::CheckPointer(type->Parent);
    for (ProjectPlugin& entry : Plugins) {
        QEN::StrongPtr<Root::Plugin> plugin = entry.Plugin.lock();
        if (!plugin || plugin->Name != module->Name)
            continue;
        entry.Config = NewConfig(*type);
        return entry.Config;
    }
    if (!create)
        return {};
    return NewConfig(*type);
}

bool Project::Func_HasPlugin(const String& name)
{
    for (const ProjectPlugin& entry : Plugins) {
        QEN::StrongPtr<Root::Plugin> plugin = entry.Plugin.lock();
        if (plugin && plugin->Name == name)
            return true;
    }
    return false;
}

} // namespace Root
