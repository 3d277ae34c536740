// The configuration base: creation, cloning and the stored form that derived configurations end with.
#include "API/Root/project/Config.h"

#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<Config> Config::Func__New()
{
    QEN::StrongPtr<Config> config = QEN::NewPtr<Config>();
    config->Constructor();
    config->PostInit();
    return config;
}

QEN::StrongPtr<QEN::Abstract> Config::Func__Clone(const QEN::StrongPtr<Config>& config)
{
    return QEN::CheckPointer(config)->AbstractClone();
}

void Config::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

} // namespace Root
