// The plug-in record: creation, serialization and equality.
#include "API/Root/project/Plugin.h"

#include "API/Root/project/Project.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Root {

// Creates plug-in records, finds them by name in the shared Plugins list, and stores and compares
// them. Func__New runs Constructor and then PostInit before it hands the record out, and
// NewAbstract returns the same result under the base type.
QEN::StrongPtr<Plugin> Plugin::Func__New()
{
    QEN::StrongPtr<Plugin> plugin = QEN::NewPtr<Plugin>();
    plugin->Constructor();
    plugin->PostInit();
    return plugin;
}

QEN::StrongPtr<QEN::Abstract> Plugin::NewAbstract()
{
    return Func__New();
}

QEN::StrongPtr<QEN::Abstract> Plugin::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>&, const QEN::StrongPtr<Root::APINode>&)
{
    for (const QEN::StrongPtr<Plugin>& plugin : Plugins) {
        if (QEN::CheckPointer(plugin)->Name == uri)
            return plugin;
    }
    // An unknown name or an empty list ends here with an empty handle, so callers have to test the
    // result.
    return {};
}

// ProjectRequested, Project, Hash, Manual and Blocked are not written, yet operator== compares
// them. A record with Blocked true, read back into a new object that still has the default false,
// is therefore unequal to its source.
void Plugin::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Name", &Name, String());
    serial->Serialize("Alias", &Alias, String());
    serial->Serialize("References", &References);
    serial->Serialize("Description", &Description, String());
    serial->Serialize("Author", &Author, String());
    serial->Serialize("Keywords", &Keywords);
    serial->Serialize("ProjectName", &ProjectName, String());
    serial->Serialize("ProjectOwner", &ProjectOwner, String());
    QEN::Abstract::Serialize(serial);
}

bool Plugin::operator==(const Plugin& other) const
{
    return Name == other.Name && Alias == other.Alias && References == other.References
        && Description == other.Description && Author == other.Author && Keywords == other.Keywords
        && ProjectName == other.ProjectName && ProjectOwner == other.ProjectOwner
        && ProjectRequested == other.ProjectRequested && ObjectEquals(Project, other.Project) && Hash == other.Hash
        && Manual == other.Manual && Blocked == other.Blocked && MatchEntries(other);
}

} // namespace Root
