// The Console plug-in's configuration: creation, stored form and equality.
#include "API/Console/Config.h"

#include "Base/Serial.h"

namespace Console {

// Builds configurations in two steps, Constructor and then PostInit, and both stores and compares
// the two flags together with the base class's state.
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
    serial->Serialize("TestEmulator", &TestEmulator, false);
    serial->Serialize("BuildConsole", &BuildConsole, false);
    Root::Config::Serialize(serial);
}

bool Config::operator==(const Config& other) const
{
    // The base parts must match as well, so two configurations with equal flags can still differ.
    return Root::Config::operator==(other) && TestEmulator == other.TestEmulator && BuildConsole == other.BuildConsole;
}

} // namespace Console
