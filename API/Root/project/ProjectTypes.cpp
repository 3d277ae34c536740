// The project's classes and records bound to their type nodes.
#include "API/Root/project/ProjectTypes.h"

#include "API/Root/project/Config.h"
#include "API/Root/project/Module.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/system/SystemThemeSet.h"
#include "API/Root/system/ThemeInfo.h"
#include "API/Root/system/Timer.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/tree/TypeBinding.h"
#include "Base/Serial.h"

namespace Root {

namespace {

template <class T> bool EqualAs(const void* a, const void* b)
{
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

template <class T> QEN::StrongPtr<APINode> Bind(const char* uri)
{
    return detail::BindTypeNode<T>(uri);
}

template <class T> void BindClass(const char* uri)
{
    if (QEN::StrongPtr<APINode> node = Bind<T>(uri)) {
        node->Set_NewFunction(&T::NewAbstract);
        node->Set_EqualFunction(&EqualAs<T>);
    }
}

template <class T> void BindRecord(const char* uri)
{
    if (QEN::StrongPtr<APINode> node = Bind<T>(uri)) {
        node->Set_EqualFunction(&EqualAs<T>);
        node->Set_SerializeFunction(
            [](void* object, QEN::Serial* serial) { static_cast<T*>(object)->Serialize(serial); });
    }
}

QEN::StrongPtr<QEN::Abstract> NewConfig()
{
    return Config::Func__New();
}

} // namespace

void RegisterProjectTypes()
{
    BindClass<Project>("Root.Project");
    BindRecord<ProjectPlugin>("Root.ProjectPlugin");
    BindRecord<ProjectResourceFolder>("Root.ProjectResourceFolder");
    BindRecord<ProjectResourceURIHistory>("Root.ProjectResourceURIHistory");
    if (QEN::StrongPtr<APINode> node = Bind<Config>("Root.Config")) {
        node->Set_NewFunction(&NewConfig);
        node->Set_EqualFunction(&EqualAs<Config>);
    }
    BindClass<RootConfig>("Root.RootConfig");
    BindClass<Plugin>("Root.Plugin");
    BindClass<ThemeInfo>("Root.ThemeInfo");
    BindClass<SystemThemeSet>("Root.SystemThemeSet");
    BindClass<Timer>("Root.Timer");
    detail::RegisterURI<Plugin>(&Plugin::Func_FindURI);
    BindClass<Module>("Root.Module");
    detail::RegisterURI<Module>(&Module::Func_FindURI);
    // A module stores an API node as its object: reading it back needs the node's creator, and comparing
    // modules needs the node equality. Slots another registration filled are left alone.
    if (QEN::StrongPtr<APINode> node = Bind<APINode>("Root.APINode")) {
        if (!node->Get_NewFunction())
            node->Set_NewFunction([]() -> QEN::StrongPtr<QEN::Abstract> { return APINode::Func__New(); });
        if (!node->Get_EqualFunction())
            node->Set_EqualFunction(&APINode::EqualValues);
    }
    // A node read back from its URI text is found by its dotted name.
    detail::RegisterURI<APINode>([](const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain,
                                     const QEN::StrongPtr<APINode>&) -> QEN::StrongPtr<QEN::Abstract> {
        return APINode::Func_FindURI(uri, domain);
    });
}

} // namespace Root
