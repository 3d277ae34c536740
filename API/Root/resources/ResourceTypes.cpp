// The resource classes' type nodes, creators, equality and URI look-up, and the format prototypes.
#include "API/Root/resources/ResourceTypes.h"

#include "API/Root/project/Project.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/RFCacheFiles.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/resources/RFPackageEntry.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/resources/Raw.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/stylesheet/RFStylesheet.h"
#include "API/Root/stylesheet/ResourceStylesheetRule.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/tree/TypeBinding.h"
#include "API/Root/values/MatrixProjectionInfo.h"
#include "Base/Log.h"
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

QEN::StrongPtr<QEN::Abstract> FindResourceURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<APINode>& type)
{
    return Resource::Func_FindURI(uri, domain, type);
}

// A resource class: its creator, and the URI look-up through which stored references resolve.
template <class T> void BindResource(const char* uri, QEN::StrongPtr<QEN::Abstract> (*creator)())
{
    if (QEN::StrongPtr<APINode> node = Bind<T>(uri)) {
        node->Set_NewFunction(creator);
        node->Set_EqualFunction([](const void* a, const void* b) {
            return Resource::Equal(*static_cast<const Resource*>(a), *static_cast<const Resource*>(b));
        });
    }
    detail::RegisterURI<T>(&FindResourceURI);
}

// A resource class with members of its own, compared by its own equality.
template <class T> void BindTypedResource(const char* uri)
{
    BindResource<T>(uri, &T::NewAbstract);
    if (QEN::StrongPtr<APINode> node = Root::NodeOf(T::sType))
        node->Set_EqualFunction(&EqualAs<T>);
}

template <class T> void BindFormat(const char* uri)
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

void CollectFormatClasses(const QEN::StrongPtr<APINode>& node, const QEN::StrongPtr<APINode>& base,
    QEN::Array<QEN::StrongPtr<APINode>>& classes)
{
    if (!node)
        return;
    if (node != base && node->Get_IsClass() && node->Func_IsA(base))
        classes.push_back(node);
    for (const QEN::StrongPtr<APINode>& child : node->Children) {
        if (child && (child->Is(Enum_APINodeType::E_namespace) || child->Is(Enum_APINodeType::E_class)))
            CollectFormatClasses(child, base, classes);
    }
}

} // namespace

void RegisterResourceTypes()
{
    BindResource<Resource>("Root.Resource", &Resource::NewAbstract);
    Bind<ResourceFormat>("Root.ResourceFormat");
    BindFormat<RFNull>("Root.RFNull");
    BindFormat<RFFilenames>("Root.RFFilenames");
    BindFormat<RFMemoryFiles>("Root.RFMemoryFiles");
    BindFormat<RFTemporaryFiles>("Root.RFTemporaryFiles");
    BindFormat<RFPackageEntry>("Root.RFPackageEntry");
    BindFormat<RFCacheFiles>("Root.RFCacheFiles");
    BindRecord<ResourceFilename>("Root.ResourceFilename");
    BindRecord<ResourceMemoryFile>("Root.ResourceMemoryFile");
    BindRecord<MatrixProjectionInfo>("Root.MatrixProjectionInfo");
    BindTypedResource<Stylesheet>("Root.Stylesheet");
    BindTypedResource<Font>("Root.Font");
    BindTypedResource<Audio>("Root.Audio");
    BindTypedResource<Image>("Root.Image");
    BindTypedResource<ImageList>("Root.ImageList");
    BindTypedResource<Model>("Root.Model");
    BindTypedResource<Raw>("Root.Raw");
    BindFormat<RFStylesheet>("Root.RFStylesheet");
    BindRecord<FontParameters>("Root.FontParameters");
    BindRecord<ResourceStylesheetRuleSelector>("Root.ResourceStylesheetRuleSelector");
    BindRecord<ResourceStylesheetRuleSelectorSet>("Root.ResourceStylesheetRuleSelectorSet");
    BindRecord<ResourceStylesheetRuleDeclaration>("Root.ResourceStylesheetRuleDeclaration");
    BindRecord<ResourceStylesheetRule>("Root.ResourceStylesheetRule");
    if (QEN::StrongPtr<APINode> node = Bind<Instance>("Root.Instance")) {
        node->Set_NewFunction(&Instance::NewAbstract);
        node->Set_EqualFunction(&EqualAs<Instance>);
    }
    BindResource<ObjectResource>("Root.ObjectResource", &ObjectResource::NewAbstract);
    if (QEN::StrongPtr<APINode> node = Root::NodeOf(ObjectResource::sType))
        node->Set_EqualFunction(&EqualAs<ObjectResource>);
    BindFormat<RFInternal>("Root.RFInternal");
    Bind<Project>("Root.Project");
    if (QEN::StrongPtr<APINode> node = Bind<UnloadedResource>("Root.UnloadedResource")) {
        node->Set_NewFunction(&UnloadedResource::NewAbstract);
        node->Set_EqualFunction(&EqualAs<UnloadedResource>);
    }
}

void MakeFormatPrototypes()
{
    ResourceFormat::ResourceFormats.clear();
    QEN::StrongPtr<APINode> base = Root::NodeOf(ResourceFormat::sType);
    QEN::StrongPtr<APINode> root = APINode::GetTreeRoot();
    if (QEN::StrongPtr<APINode> rootNamespace = APINode::FindExisting("Root"))
        root = rootNamespace->Parent.lock();
    if (!base || !root)
        return;
    QEN::Array<QEN::StrongPtr<APINode>> classes;
    CollectFormatClasses(root, base, classes);
    for (const QEN::StrongPtr<APINode>& type : classes) {
        // Classes of modules that bring no native format yet have no creator; they take part once they do.
        if (!type->Get_NewFunction())
            continue;
        QEN::StrongPtr<QEN::Abstract> prototype = type->Get_NewFunction()();
        if (!dynamic_cast<ResourceFormat*>(prototype.Ptr())) {
            QEN::LogError("Resource format not registered.");
            continue;
        }
        ResourceFormat::ResourceFormats.push_back(QEN::StaticCast<ResourceFormat>(prototype));
    }
}

} // namespace Root
