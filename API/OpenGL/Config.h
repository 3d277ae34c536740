// OpenGL::Config: the module's plug-in configuration: which virtual-reality runtimes a render window may use.
#pragma once

#include "API/Root/project/Config.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"
#include "OpenGL/OpenGLEnums.gen.h"

#include <cstdint>

namespace OpenGL {

// Adds one set of flags to the base configuration and carries it through storing, cloning,
// overwriting and comparing, while Func__New makes an object and runs Constructor and then
// PostInit on it.
class Config : public Root::Config {
    QEN_OBJECT(Config)

public:
    // Both runtimes by default.
    Enum_VRSystem VRSupport = Enum_VRSystem(int(Enum_VRSystem::E_OpenXR) | int(Enum_VRSystem::E_OpenVR));

    static QEN::StrongPtr<Config> Func__New();

    void Constructor() { Root::Config::Constructor(); }
    void PostInit() { Root::Config::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Config& other) const;
    Config& operator=(const Config& other) = default;

protected:
    // Protected, so that outside code gets its objects from Func__New or AbstractClone and does
    // not skip the two setup steps.
    Config() = default;
    Config(const Config& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::Config, "class OpenGL::Config")
