// EditorTools::Config: the editor tools' configuration, two ordered lists of tool-bar tools. The player binds no type
// node and no creator to it; it holds, copies, compares and stores itself like every configuration.
#pragma once

#include "API/Root/project/Config.h"
#include "API/Root/project/EditorToolbarTool.h"
#include "Base/Array.h"
#include "Base/TypeName.h"

QEN_READABLE_TYPE_NAME(Root::EditorToolbarTool, "class Root::EditorToolbarTool")

namespace EditorTools {

class Config : public Root::Config {
    QEN_OBJECT(Config)
public:
    QEN::Array<Root::EditorToolbarTool> ToolbarTools;
    QEN::Array<Root::EditorToolbarTool> NavigationTools;

    static QEN::StrongPtr<Config> Func__New();

    void Constructor() { Root::Config::Constructor(); }
    void PostInit() { Root::Config::PostInit(); }

    // Each list is a record array: omitted when empty by a writer that leaves out defaults, and open to the property
    // changer's remove and move requests.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    // Other is an EditorTools::Config; overwriting an object with itself keeps its lists.
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // Same instance metadata and the same records in the same order.
    bool operator==(const Config& other) const;
    Config& operator=(const Config& other) = default;

protected:
    Config() = default;
    Config(const Config& other) = default;
};

// Equal when both hold the same number of records and none differs from the one at its index.
bool ArrayEquals(const QEN::Array<Root::EditorToolbarTool>& a, const QEN::Array<Root::EditorToolbarTool>& b);

} // namespace EditorTools

QEN_READABLE_TYPE_NAME(EditorTools::Config, "class EditorTools::Config")
