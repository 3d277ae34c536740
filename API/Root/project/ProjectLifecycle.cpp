// The project's side of the run: registration with the script engine, plug-in start, the application start once
// the project is ready, the per-frame done question and the plug-ins' end.
#include "API/Root/project/Module.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/script/Callback.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "API/Root/variant/Variant.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"

namespace Root {

namespace {

using Node = QEN::StrongPtr<APINode>;

// A plug-in function node ("GUI.PluginStart"); missing and unresolved nodes are never called.
Node FindCallable(const String& path)
{
    Node node = QEN::gAPI ? QEN::gAPI->Find(path) : APINode::FindExisting(path);
    if (!node || node->Is(Enum_APINodeType::E_unresolved))
        return {};
    return node;
}

void CallWithoutObject(APINode& node)
{
    StreamMemory parameters;
    node.Func_Call(parameters, nullptr);
}

bool IsTickFunction(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_function) && node.Has(Enum_APINodeFlags::E_tick);
}

void RegisterTickFunction(const Node& node)
{
    SystemInfo::Func_RegisterTick(Callback(node, nullptr, nullptr));
}

// The Game sprite type, looked up once for all of the project's resources: a look-up that misses (no Game module)
// walks the application node's children, one per resource, so a look-up per resource grew with their square.
struct ResourceTypes {
    Node objectResource = Root::NodeOf(ObjectResource::sType);
    Node unloaded = Root::NodeOf(UnloadedResource::sType);
    QEN::Array<Node> sprites;

    ResourceTypes()
    {
        if (Node sprite = APINode::FindExisting("Game.Sprite"))
            sprites.push_back(sprite);
    }
};

// What scripts see of a resource: object resources other than Game sprites wait behind a placeholder.
Variant ResourceValue(const QEN::StrongPtr<Resource>& resource, const ResourceTypes& types)
{
    QEN::StrongPtr<APINode> type = NodeOf(QEN::CheckPointer(resource)->GetType(false));
    QEN::CheckPointer(type);
    if (type->Func_IsA(types.objectResource) && !type->Func_IsEither(types.sprites)) {
        QEN::StrongPtr<UnloadedResource> placeholder = UnloadedResource::Func__New();
        const QEN::StrongPtr<QEN::Abstract> object = resource;
        if (dynamic_cast<ObjectResource*>(object.Ptr()))
            QEN::CheckPointer(placeholder)->Resource = QEN::StaticCast<ObjectResource>(object);
        return Variant::VariantFromPointer(placeholder, types.unloaded);
    }
    if (type->Func_IsA(types.unloaded))
        QEN::FailAssertion("!resource->GetType()->Func_IsA(Root::UnloadedResource::sType)");
    return Variant::VariantFromStrongPtr(resource);
}

// An object resource that keeps the plain resource refresh of its API (a shader) puts no class into the application
// tree: its live object would reach scripts typed by a class they have no metatable for, so its name is no variable.
bool PublishesVariable(const Resource& resource, const ResourceTypes& types)
{
    QEN::StrongPtr<APINode> type = NodeOf(resource.GetType(false));
    QEN::CheckPointer(type);
    if (!type->Func_IsA(types.objectResource) || dynamic_cast<const Module*>(&resource))
        return true;
    if (!types.sprites.empty() && type->Func_IsA(types.sprites.front()))
        return true;
    if (!resource.API)
        return true;
    for (const Node& child : resource.API->Children) {
        if (child && child->Has(Enum_APINodeGeneratedFlags::E_primary))
            return true;
    }
    return false;
}

} // namespace

void Project::Register(bool start)
{
    if (!QEN::gEngine)
        QEN::FailAssertion("gEngine");
    QEN::Engine* engine = QEN::gEngine;
    APINode* appNode = QEN::CheckPointer(AppNode);
    if (QEN::gAPI)
        engine->RegisterType(QEN::gAPI->GetRoot());
    engine->RegisterType(AppNode);

    QEN::InstanceMeta& scope = engine->GetScope(appNode->Name);
    const ResourceTypes types;
    for (const QEN::StrongPtr<Resource>& resource : Resources) {
        if (PublishesVariable(*QEN::CheckPointer(resource), types))
            InstanceValue(scope, resource->Get_AppNodeIdentifier()) = ResourceValue(resource, types);
    }
    // The properties the project declares are variables too, so the scope has them before it is published.
    scope.InitializeMembers(nullptr, AppNode);
    for (auto& [name, value] : scope.mValues) {
        if (Variant* variant = std::any_cast<Variant>(&value))
            engine->DefineVariable(name, true, *variant, false);
    }
    if (!start)
        return;

    QEN::StrongPtr<Config> config = Func_GetPluginConfig(Root::NodeOf(RootConfig::sType), true);
    // Only a description that lacks the configuration class leaves none; the project starts without branding.
    const auto* rootConfig = dynamic_cast<const RootConfig*>(config.Ptr());
    if (rootConfig && rootConfig->BrandingType == Enum_BrandingType::E_PopupSplash) {
        if (sShowBrandingPopup)
            sShowBrandingPopup(rootConfig->GetBrandingLabelText());
        else
            QEN::LogVerbose("Branding popup skipped: no window system is registered.");
    }

    m_starts.clear();
    for (const ProjectPlugin& entry : Plugins) {
        QEN::StrongPtr<Root::Plugin> plugin = entry.Plugin.lock();
        if (!plugin)
            continue;
        Node node = FindCallable(plugin->Name + ".PluginStart");
        if (!node)
            continue;
        StreamMemory parameters;
        parameters.Func_WritePointer(entry.Config);
        node->Func_Call(parameters, nullptr);
        m_starts.push_back(node);
    }

    // Waits on the start until the project is ready; the idle frame asks again each frame.
    m_appStartPending = true;
    PollAppStart();
}

void Project::PollAppStart()
{
    if (!m_appStartPending || !CanStartApp())
        return;
    m_appStartPending = false;
    StartApp();
}

bool Project::CanStartApp()
{
    for (const QEN::WeakPtr<Resource>& handle : SystemInfo::Resources) {
        if (!QEN::CheckPointer(handle.lock())->Get_Finished())
            return false;
    }
    // A wait that a plug-in's start left pending holds the application back until it has run.
    for (const WaitCallback& wait : SystemInfo::WaitCallbacks) {
        if (wait.Action.BoundEngine != QEN::gEngine)
            continue;
        Node function = wait.Action.Function.lock();
        if (!function && !wait.Action.FunctionURI.empty())
            function = APINode::Func_FindURI(wait.Action.FunctionURI);
        for (const QEN::WeakPtr<APINode>& start : m_starts) {
            if (function && function == start.lock())
                return false;
        }
    }
    return true;
}

void Project::StartApp()
{
    QEN::LogVerbose("Starting App.Start and tick functions.");
    // The node may be replaced by a later update; the loop holds the children it walks.
    Node appNode = AppNode;
    const QEN::Array<Node> children = QEN::CheckPointer(appNode)->Children;
    for (const Node& child : children) {
        const APINode* node = QEN::CheckPointer(child);
        if (IsTickFunction(*node)) {
            RegisterTickFunction(child);
        } else if (node->Is(Enum_APINodeType::E_class)) {
            for (const Node& member : node->Children) {
                if (IsTickFunction(*QEN::CheckPointer(member)) && member->Has(Enum_APINodeFlags::E_static))
                    RegisterTickFunction(member);
            }
        }
    }
    if (QEN::gEngine)
        QEN::gEngine->mAppStarted = true;
    if (Node start = FindCallable(appNode->Name + ".Start"))
        CallWithoutObject(*start);
    --SystemInfo::TestInstanceStartedCounter;
}

// Only the app node's rebuild changes which paths the tree answers while a project runs, and it forgets these.
Node Project::DoneNode(size_t index, const String& name)
{
    if (!QEN::gAPI)
        return FindCallable(name + ".PluginDone");
    if (m_doneLookups.size() < Plugins.size())
        m_doneLookups.resize(Plugins.size());
    DoneLookup& lookup = m_doneLookups[index];
    const void* api = QEN::gAPI.get();
    Node node = lookup.node.lock();
    // A found node that went away is looked up again: another may answer the path now.
    if (lookup.api != api || lookup.name != name || (lookup.found && !node)) {
        node = QEN::gAPI->Find(name + ".PluginDone");
        lookup = { api, name, node, node != nullptr };
    }
    // Whether it is unresolved is asked at each call, as the look-up did.
    return node && !node->Is(Enum_APINodeType::E_unresolved) ? node : Node();
}

bool Project::PluginsDone()
{
    for (size_t index = 0; index < Plugins.size(); ++index) {
        QEN::StrongPtr<Root::Plugin> plugin = Plugins[index].Plugin.lock();
        if (!plugin)
            continue;
        Node node = DoneNode(index, plugin->Name);
        if (!node)
            continue;
        StreamMemory parameters;
        if (!node->Func_CallBool(parameters, nullptr))
            return false;
    }
    return true;
}

void Project::EndPlugins()
{
    if (QEN::gEngine) {
        QEN::Array<Callback>& ticks = SystemInfo::GetTicks();
        QEN::TickEntriesLeaving();
        for (size_t i = ticks.size(); i-- > 0;) {
            if (QEN::TickEntryEngine(ticks[i]) == QEN::gEngine)
                ticks.erase(ticks.begin() + static_cast<ptrdiff_t>(i));
        }
        SystemInfo::TickFunctionsChanged = true;
    }
    const QEN::Array<QEN::StrongPtr<Root::Plugin>> plugins = Root::Plugins;
    for (const QEN::StrongPtr<Root::Plugin>& plugin : plugins) {
        if (Node node = FindCallable(QEN::CheckPointer(plugin)->Name + ".PluginEnd"))
            CallWithoutObject(*node);
    }
}

} // namespace Root
