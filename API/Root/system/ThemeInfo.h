// Root::ThemeInfo: the name of one user-interface theme.
#pragma once

#include "Base/Abstract.h"
#include "Base/TypeName.h"

namespace Root {

// Gives a theme name the object operations that script objects need, with the name itself as the
// only own field. Outside code gets an instance from Func__New, as the constructors are protected.
class ThemeInfo : public QEN::Abstract {
    QEN_OBJECT(ThemeInfo)
public:
    String Name;

    static QEN::StrongPtr<ThemeInfo> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // The name must match exactly, case included, before the entries are compared at all.
    bool operator==(const ThemeInfo& other) const { return Name == other.Name && MatchEntries(other); }
    ThemeInfo& operator=(const ThemeInfo& other) = default;

protected:
    ThemeInfo() = default;
    ThemeInfo(const ThemeInfo& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ThemeInfo, "class Root::ThemeInfo")
