// Root::Plugin: one plug-in module as "API/plugins.xml" lists it, and the list of all of them.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/TypeName.h"

namespace Root {

class APINode;
class Project;

class Plugin : public QEN::Abstract {
    QEN_OBJECT(Plugin)
public:
    static QEN::StrongPtr<Plugin> Func__New();
    // The creator in the shape the serializer's child arrays take.
    static QEN::StrongPtr<QEN::Abstract> NewAbstract();

    String Name;
    String Alias;
    QEN::Array<String> References;
    String Description;
    String Author;
    QEN::Array<String> Keywords;
    // Set for a plug-in that a project provides; such plug-ins bring no API description of their own.
    String ProjectName;
    String ProjectOwner;
    bool ProjectRequested = false;
    // Neither stored nor part of the API; copied and compared with the rest.
    QEN::StrongPtr<Root::Project> Project;
    String Hash;
    bool Manual = false;
    bool Blocked = false;

    void Serialize(QEN::Serial* serial) override;
    // A plug-in is known by its name, exactly as "API/plugins.xml" writes it.
    String GetURI() const override { return Name; }
    String Func_GetURI() const { return GetURI(); }
    // The first plug-in of Plugins with that name (exact bytes); domain and type play no part.
    static QEN::StrongPtr<QEN::Abstract> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<Root::APINode>& type = nullptr);
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Plugin& other) const;
    Plugin& operator=(const Plugin& other) = default;

protected:
    Plugin() = default;
    Plugin(const Plugin& other) = default;
};

// Every plug-in of "API/plugins.xml", in file order; owned for the whole run, emptied by Root.Quit.
inline QEN::Array<QEN::StrongPtr<Plugin>> Plugins;

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Plugin, "class Root::Plugin")
