// Root::Project: the package's "project.xml" in memory, with its plug-in entries, the application node "App"
// and the lifecycle that takes the application from registered to started and done.
#pragma once

#include "API/Root/variant/MapStringPointer.h"
#include "API/Root/variant/MapStringWeak.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/TypeName.h"

#include <unordered_set>
#include <vector>

namespace Root {

class APINode;
class Config;
class Plugin;
class Resource;
class Script;

// One plug-in the project uses, with the configuration object that plug-in reads its settings from.
struct ProjectPlugin {
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType(bool baseType = false);

    QEN::WeakPtr<Root::Plugin> Plugin;
    QEN::StrongPtr<Root::Config> Config;

    void Serialize(QEN::Serial* serial);
    bool operator==(const ProjectPlugin& other) const;
};

struct ProjectResourceFolder {
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType(bool baseType = false);

    String Path;
    bool Expanded = false;

    void Serialize(QEN::Serial* serial);
    bool operator==(const ProjectResourceFolder& other) const;
};

struct ProjectResourceURIHistory {
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType(bool baseType = false);

    String URIOld;
    String URINew;
    bool Used = false;
    // Only kept in memory.
    bool Checked = false;

    void Serialize(QEN::Serial* serial);
    bool operator==(const ProjectResourceURIHistory& other) const;
};

class Project : public QEN::Abstract {
    QEN_OBJECT(Project)

public:
    QEN::Array<QEN::StrongPtr<Resource>> Resources;
    QEN::Array<ProjectPlugin> Plugins;
    QEN::StrongPtr<APINode> API;
    QEN::Array<ProjectResourceURIHistory> ResourceURIHistory;
    QEN::Array<ProjectResourceFolder> ResourceFolders;
    QEN::WeakPtr<APINode> TemplateResourceDataType;
    // Finds the node again after the weak handle expired (a rebuilt tree).
    String m__TypeName_TemplateResourceDataType;
    int32_t ResourceIDCounter = 0;
    MapStringPointer UnresolvedNodes;
    MapStringPointer UnresolvedResources;
    MapStringWeak CachedAPINodes;
    QEN::StrongPtr<APINode> AppNode;

    static QEN::StrongPtr<Project> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { QEN::Abstract::Constructor(); }
    void PostInit() { QEN::Abstract::PostInit(); }
    ~Project() override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }
    Project& operator=(const Project& other) = default;
    bool operator==(const Project& other) const;

    // Load, application node and plug-in configuration (ProjectAppNode.cpp).
    bool Func_Load();
    int32_t Func_NewResourceID();
    void Func_CreateAppNode(const String& name, bool insertFirst);
    void Func_UpdateAppNode(const QEN::StrongPtr<Script>& script = nullptr,
        const QEN::StrongPtr<APINode>& function = nullptr, const QEN::StrongPtr<APINode>& ownerType = nullptr,
        const QEN::StrongPtr<QEN::Abstract>& thisObject = nullptr);
    QEN::StrongPtr<Root::Config> Func_GetPluginConfig(const QEN::StrongPtr<APINode>& type, bool create = true);
    bool Func_HasPlugin(const String& name);

    // Resource operations.
    QEN::StrongPtr<Resource> Func_CreateResource(const QEN::StrongPtr<APINode>& type);
    bool Func_IsUniqueResourceName(const QEN::StrongPtr<Resource>& resource, const String& name);
    void Func_Unload();
    bool Get_Finished();
    QEN::WeakPtr<APINode> Get_TemplateResourceDataType();
    void Set_TemplateResourceDataType(const QEN::WeakPtr<APINode>& type);

    // Lifecycle (ProjectLifecycle.cpp).
    void Register(bool start);
    bool CanStartApp();
    void StartApp();
    bool PluginsDone();
    // Forgets the plug-ins' done nodes found so far: the next frame looks them up by name again.
    void ForgetDoneNodes() { m_doneLookups.clear(); }
    void EndPlugins();
    // Runs the application start once its condition holds; the idle frame asks while a start is pending.
    void PollAppStart();
    bool IsAppStartPending() const { return m_appStartPending; }

    // Shows the branding popup of the project's start; the GUI module installs it.
    static inline void (*sShowBrandingPopup)(const String& labelText) = nullptr;

protected:
    Project() = default;
    Project(const Project& other) = default;

private:
    // The types the app node's rebuilds found missing, each with the node that names it: reported once.
    std::unordered_set<String> m_reportedTypes;
    // The ".PluginStart" nodes that Register called; a wait that runs one of them holds the start back.
    QEN::Array<QEN::WeakPtr<APINode>> m_starts;
    bool m_appStartPending = false;
    // The ".PluginDone" node of each plug-in entry as last found, by entry index: asked every frame, the look-up by
    // name cost more than the question. Renewed when the app node is rebuilt or the entry's name or API changes.
    struct DoneLookup {
        const void* api = nullptr;
        String name;
        QEN::WeakPtr<APINode> node;
        bool found = false;
    };
    std::vector<DoneLookup> m_doneLookups;
    QEN::StrongPtr<APINode> DoneNode(size_t index, const String& name);
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Project, "class Root::Project")
QEN_READABLE_TYPE_NAME(Root::ProjectPlugin, "struct Root::ProjectPlugin")
QEN_READABLE_TYPE_NAME(Root::ProjectResourceFolder, "struct Root::ProjectResourceFolder")
QEN_READABLE_TYPE_NAME(Root::ProjectResourceURIHistory, "struct Root::ProjectResourceURIHistory")
