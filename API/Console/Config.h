// Console::Config: the Console plug-in's configuration in the project. Its two flags are stored, copied, compared and
// scriptable; nothing in the module reads them.
#pragma once

#include "API/Root/project/Config.h"
#include "Base/TypeName.h"

namespace Console {

class Config : public Root::Config {
    QEN_OBJECT(Config)
public:
    bool TestEmulator = false;
    bool BuildConsole = false;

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
    Config() = default;
    Config(const Config& other) = default;
};

} // namespace Console

QEN_READABLE_TYPE_NAME(Console::Config, "class Console::Config")
