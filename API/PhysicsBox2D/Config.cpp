// The 2-D physics plug-in's configuration: creation, stored form and equality.
#include "API/PhysicsBox2D/Config.h"

#include "Base/Serial.h"

namespace PhysicsBox2D {

// Makes, stores and compares the configuration, each time pairing the base class's part with the
// one axis setting. Creation runs Constructor before PostInit on the new object.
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
    // The serializer works on an integer by address, so the axis passes through this local and is
    // assigned back to take up a loaded value.
    int32_t axis = int32_t(DefaultAxis);
    serial->Serialize("DefaultAxis", EnumNames_Axis, &axis, int32_t(Enum_Axis::E_XY));
    DefaultAxis = Enum_Axis(axis);
    Root::Config::Serialize(serial);
}

bool Config::operator==(const Config& other) const
{
    return Root::Config::operator==(other) && DefaultAxis == other.DefaultAxis;
}

} // namespace PhysicsBox2D
