// GUI::WindowResource: the project resource whose object is one window with its controls. It walks the control tree
// as the resource's instances, makes a started copy a live window and shows the starting window once every window
// resource has loaded.
#pragma once

#include "API/Root/resources/InstanceWalk.h"
#include "API/Root/resources/ObjectResource.h"

namespace GUI {

class Control;

class WindowResource : public Root::ObjectResource {
    QEN_OBJECT(WindowResource)

public:
    static constexpr const char* kFinishSource = "api/gui/gui/windowresource/method_finish";
    static constexpr int32_t kFinishLine = 14;

    static QEN::StrongPtr<WindowResource> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { Root::ObjectResource::Constructor(); }
    void PostInit() { Root::ObjectResource::PostInit(); }

    // Found like any resource of the project; also the type node's URI look-up.
    static QEN::StrongPtr<QEN::Abstract> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<Root::APINode>& type = nullptr);

    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override;
    InstanceHandle Func_GetInstanceParent(const ObjectHandle& root, const InstanceHandle& instance) override;
    InstanceArray Func_GetInstanceChildren(const ObjectHandle& root, const InstanceHandle& instance) override;
    void Func_Finish(const ObjectHandle& object) override;
    bool AddInstance(const ObjectHandle& parent, const InstanceHandle& instance, bool rename) override;
    void StartInstance(const QEN::StrongPtr<Root::Resource>& resource, bool clear) override;
    InstanceHandle GetFirstSelected() override { return {}; }
    void Func_UpdateAPI(const String& plugin, const String& description) override;
    // Fills a new, empty resource with a 350 by 216 window holding one container.
    void CreateDefaultObject();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    bool operator==(const WindowResource& other) const { return ObjectResource::operator==(other); }

protected:
    WindowResource() = default;
    WindowResource(const WindowResource& other) = default;
    WindowResource& operator=(const WindowResource& other) = default;

private:
    // The instance walk in progress: each control once, whatever the children lists hold.
    Root::InstanceWalk<Control> m_walk;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::WindowResource, "class GUI::WindowResource")
