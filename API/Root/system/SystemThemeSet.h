// Root::SystemThemeSet: a list of user-interface themes; the set owns its theme records.
#pragma once

#include "API/Root/system/ThemeInfo.h"
#include "Base/Array.h"

namespace Root {

class SystemThemeSet : public QEN::Abstract {
    QEN_OBJECT(SystemThemeSet)
public:
    QEN::Array<QEN::StrongPtr<ThemeInfo>> Themes;

    static QEN::StrongPtr<SystemThemeSet> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Serialize(QEN::Serial* serial) override;
    // A clone and an overwrite share the theme records instead of duplicating them.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const SystemThemeSet& other) const;
    SystemThemeSet& operator=(const SystemThemeSet& other) = default;

protected:
    SystemThemeSet() = default;
    SystemThemeSet(const SystemThemeSet& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::SystemThemeSet, "class Root::SystemThemeSet")
