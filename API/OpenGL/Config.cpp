// Config: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/Config.h"
#include "Base/Serial.h"

namespace OpenGL {

QEN::StrongPtr<Config> Config::Func__New()
{
    QEN::StrongPtr<Config> object = QEN::NewPtr<Config>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void Config::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    int32_t flags = int32_t(VRSupport);
    serial->SerializeFlags("VRSupport", EnumNames_VRSystem, &flags, 3);
    VRSupport = Enum_VRSystem(flags);
    Root::Config::Serialize(serial);
}

bool Config::operator==(const Config& other) const
{
    return Root::Config::operator==(other) && VRSupport == other.VRSupport;
}

} // namespace OpenGL
