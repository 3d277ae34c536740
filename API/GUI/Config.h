// GUI::Config: the GUI plug-in's configuration in the project, naming the starting window and the stylesheet the
// application's windows use by default.
#pragma once

#include "API/Root/project/Config.h"
#include "Base/TypeName.h"

namespace Root {
class Stylesheet;
} // namespace Root

namespace GUI {

class WindowResource;

class Config : public Root::Config {
    QEN_OBJECT(Config)

public:
    static QEN::StrongPtr<Config> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { Root::Config::Constructor(); }
    void PostInit() { Root::Config::PostInit(); }

    const QEN::WeakPtr<WindowResource>& Get_StartingWindow() const { return StartingWindow; }
    void Set_StartingWindow(const QEN::WeakPtr<WindowResource>& window) { StartingWindow = window; }
    const QEN::WeakPtr<Root::Stylesheet>& Get_GlobalStylesheet() const { return GlobalStylesheet; }
    void Set_GlobalStylesheet(const QEN::WeakPtr<Root::Stylesheet>& stylesheet) { GlobalStylesheet = stylesheet; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }
    bool operator==(const Config& other) const;
    Config& operator=(const Config& other) = default;

    QEN::WeakPtr<WindowResource> StartingWindow;
    QEN::WeakPtr<Root::Stylesheet> GlobalStylesheet;

protected:
    Config() = default;
    Config(const Config& other) = default;
};

// The running project's global stylesheet (GUI.DefaultStylesheet); empty when the project has no GUI configuration.
QEN::WeakPtr<Root::Stylesheet> Get_DefaultStylesheet();

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Config, "class GUI::Config")
