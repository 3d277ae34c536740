// The GUI configuration: creation, the stored form with its two resource references, equality, and the default
// stylesheet it gives the running project.
#include "API/GUI/Config.h"

#include "API/GUI/WindowResource.h"
#include "API/Root/project/Project.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Assert.h"
#include "Base/Serial.h"

namespace GUI {

namespace {

// Reads or writes one resource reference of a configuration, keeping it only when it is of the expected class.
template <class T> void SerializeReference(QEN::Serial* serial, const char* name, QEN::WeakPtr<T>& reference)
{
    QEN::WeakPtr<QEN::Abstract> stored = reference.lock();
    serial->SerializeResource(name, &stored, Root::NodeOf(T::sType), String(), nullptr, false);
    if (serial->IsWriting())
        return;
    QEN::StrongPtr<QEN::Abstract> read = stored.lock();
    if (dynamic_cast<T*>(read.Ptr()))
        reference = QEN::StaticCast<T>(read);
    else
        reference.reset();
}

} // namespace

QEN::StrongPtr<Config> Config::Func__New()
{
    QEN::StrongPtr<Config> config = QEN::NewPtr<Config>();
    config->Constructor();
    config->PostInit();
    return config;
}

void Config::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    SerializeReference(serial, "StartingWindow", StartingWindow);
    SerializeReference(serial, "GlobalStylesheet", GlobalStylesheet);
    Root::Config::Serialize(serial);
}

bool Config::operator==(const Config& other) const
{
    return Root::Config::operator==(other) && StartingWindow.lock().Ptr() == other.StartingWindow.lock().Ptr()
        && GlobalStylesheet.lock().Ptr() == other.GlobalStylesheet.lock().Ptr();
}

QEN::WeakPtr<Root::Stylesheet> Get_DefaultStylesheet()
{
    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    if (!project)
        QEN::FailAssertion("Root::SystemInfo::Get_AppProject()");
    QEN::StrongPtr<Root::Config> config = project->Func_GetPluginConfig(Root::NodeOf(Config::sType), true);
    const auto* gui = dynamic_cast<const Config*>(config.Ptr());
    return gui ? gui->GlobalStylesheet.lock() : nullptr;
}

} // namespace GUI
