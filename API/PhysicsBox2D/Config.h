// PhysicsBox2D::Config: the 2-D physics plug-in's configuration in the project: the plane new worlds start in.
#pragma once

#include "API/PhysicsBox2D/PhysicsBox2DTypeNames.h"
#include "API/Root/project/Config.h"
#include "PhysicsBox2D/PhysicsBox2DEnums.gen.h"

namespace PhysicsBox2D {

// Holds the axis setting that Physics::Constructor copies into a world as it is made, so a later
// change here leaves existing worlds as they are. Copying, overwriting and comparing take in the
// base configuration too.
class Config : public Root::Config {
    QEN_OBJECT(Config)
public:
    // Serialize passes the same E_XY as its default; the two must change together.
    Enum_Axis DefaultAxis = Enum_Axis::E_XY;

    static QEN::StrongPtr<Config> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Constructor() { Root::Config::Constructor(); }
    void PostInit() { Root::Config::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Config& other) const;
    Config& operator=(const Config& other) = default;

protected:
    // Protected, so ordinary outside code cannot build a Config that has missed Constructor and
    // PostInit.
    Config() = default;
    Config(const Config& other) = default;
};

} // namespace PhysicsBox2D
