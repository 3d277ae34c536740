// Root::ObjectResource: a resource whose data is one engine object with the tree of its named instances.
#pragma once

#include "API/Root/resources/Resource.h"
#include "Base/Array.h"

#include <cstdint>
#include <functional>

namespace Root {

class APINode;
class Instance;
class Stylesheet;

class ObjectResource : public Resource {
    QEN_OBJECT(ObjectResource)

public:
    using ObjectHandle = QEN::StrongPtr<QEN::Abstract>;
    using InstanceHandle = QEN::StrongPtr<Instance>;
    using InstanceArray = QEN::Array<InstanceHandle>;
    using WeakInstanceArray = QEN::Array<QEN::WeakPtr<Instance>>;

    // The template from which live copies are made.
    ObjectHandle Object;
    ObjectHandle MutedObject;
    QEN::WeakPtr<APINode> Type;
    // Kept so that the type node is found again after the weak pointer expired.
    String TypeURI;
    // The stylesheet applied to the instances after the default one.
    QEN::WeakPtr<Root::Stylesheet> Stylesheet;
    WeakInstanceArray Selected;
    // The instance whose ID is n sits at index n.
    WeakInstanceArray IDTable;
    QEN::WeakPtr<QEN::Abstract> EditorWindow;
    bool LastSelectManual = false;

    // The resource whose internal format is being imported, else empty.
    static inline QEN::WeakPtr<ObjectResource> PrimingResource;

    static QEN::StrongPtr<ObjectResource> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { Resource::Constructor(); }
    void PostInit() { Resource::PostInit(); }

    // ---- members and accessors
    const ObjectHandle& Get_Object() const { return Object; }
    void Set_Object(const ObjectHandle& object);
    const ObjectHandle& Get_MutedObject() const { return MutedObject; }
    QEN::WeakPtr<APINode> Get_Type();
    void Set_Type(const QEN::StrongPtr<APINode>& type);
    // The property holds a weak handle: scripts and streams set it through this form.
    void Set_Type(const QEN::WeakPtr<APINode>& type);
    static QEN::WeakPtr<ObjectResource> Get_PrimingResource() { return PrimingResource; }
    static void Set_PrimingResource(const QEN::StrongPtr<ObjectResource>& resource) { PrimingResource = resource; }

    // ---- the instance tree
    virtual InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current);
    virtual InstanceHandle Func_GetInstanceParent(const ObjectHandle& root, const InstanceHandle& instance);
    virtual InstanceArray Func_GetInstanceChildren(const ObjectHandle& root, const InstanceHandle& instance);
    // Hands each instance GetNextInstance's walk gives to visit, in that order, until visit answers false. The walk
    // runs no script: a resource may go through its tree directly instead of a step a call.
    virtual void VisitInstances(const ObjectHandle& root, const std::function<bool(Instance&)>& visit);
    InstanceArray Func_GetInstanceAllChildren(const ObjectHandle& root, const InstanceHandle& instance);
    bool Func_IsUniqueInstanceName(const InstanceHandle& instance, const String& name);
    // An identifier other than -1 selects the instance whose ID it is.
    InstanceHandle Func_FindInstance(const ObjectHandle& root, const InstanceHandle& parent,
        const QEN::StrongPtr<APINode>& type, const String& name, int32_t identifier = -1);
    QEN::Array<String> Func_ValidateInstances();
    // Registers the instance and everything below it in IDTable, with names unique in the tree.
    virtual bool AddInstance(const ObjectHandle& parent, const InstanceHandle& instance, bool rename);
    // With clear, the object no longer holds the resource.
    virtual void StartInstance(const QEN::StrongPtr<Resource>& resource, bool clear);
    virtual InstanceHandle GetFirstSelected();
    virtual void CopyWeakList(const WeakInstanceArray& list);
    virtual void Func_Finish(const ObjectHandle& object) { (void)object; }

    // ---- lifecycle (ObjectResourceLifecycle.cpp)
    void Func_PrimeObject(bool refresh = false);
    void Func_MuteObject(bool mute);
    void Func_RefreshProperties(const ObjectHandle& object, bool applyStylesheets);
    void Func_RemoveOverrides(const ObjectHandle& object) { (void)object; }
    void Func_Start();
    void Func_ResetObject();
    // Gives the object metadata typed by the class node, naming its instances; publishes a new binding.
    void BindObject(const ObjectHandle& object);
    // The action of the start wait: clone the template, bind it and finish it.
    void InstantiateObject();
    // The default stylesheet and the resource's own one are loaded; the resource waits for them when started.
    bool StylesheetsFinished();

    // ---- API nodes (ObjectResourceAPI.cpp)
    QEN::StrongPtr<APINode> Get_ClassNode();
    QEN::StrongPtr<APINode> Get_InstanceNode();
    void Func_UpdateAPI(const String& plugin, const String& description) override;
    // The running application's tree holds a copy of the class node, which scripts are checked against: it takes
    // the class node's members again.
    void RefreshRunningClassNode();

    // ---- Abstract
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const ObjectResource& other) const;

    // Services the run time provides; each is optional, and without it the step it serves is skipped.
    struct Services {
        // Queues a wait: the action runs once the condition holds; without it the engine's wait list is used.
        std::function<void(
            const char* file, int32_t line, std::function<bool()> condition, std::function<void()> action)>
            AddWaitCallback;
        // The default stylesheet of the running project (editor false) or of the editor (true).
        std::function<QEN::StrongPtr<Resource>(bool editor)> DefaultStylesheet;
        // Applies a stylesheet to one instance; without it the stylesheet's own Apply runs.
        std::function<void(const QEN::StrongPtr<Resource>& stylesheet, const ObjectHandle& instance)> ApplyStylesheet;
        // Evaluates the instance's scripted metadata entries with "this" set to it.
        std::function<void(const ObjectHandle& instance)> EvaluateMetaEntries;
    };
    static Services& GetServices();

protected:
    ObjectResource() = default;
    ObjectResource(const ObjectResource& other) = default;
    ObjectResource& operator=(const ObjectResource& other) = default;

private:
    void SerializeType(QEN::Serial* serial);
    void AddEventFunctions(const QEN::StrongPtr<APINode>& classNode, Instance& instance, const String& event);
};

// Lets memory streams write pointers to instances as their IDs and find them again in the resource.
void InstallObjectResourceStreamHooks();

// The typed conversion of object resources: a placeholder is looked up again first.
QEN::StrongPtr<ResourceFormat> ConvertObjectResourceFormat(
    const QEN::StrongPtr<APINode>& formatType, QEN::StrongPtr<ObjectResource>& resource, bool report);

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ObjectResource, "class Root::ObjectResource")
