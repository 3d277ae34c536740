// A set of themes: creation, stored form and equality by the themes' values in order.
#include "API/Root/system/SystemThemeSet.h"

#include "API/Root/variant/ObjectArrays.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"

namespace Root {

namespace {

QEN::StrongPtr<QEN::Abstract> NewTheme()
{
    return ThemeInfo::Func__New();
}

} // namespace

QEN::StrongPtr<SystemThemeSet> SystemThemeSet::Func__New()
{
    QEN::StrongPtr<SystemThemeSet> set = QEN::NewPtr<SystemThemeSet>();
    set->Constructor();
    set->PostInit();
    return set;
}

void SystemThemeSet::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeChildren("Themes", &Themes, Root::NodeOf(ThemeInfo::sType), &NewTheme);
    QEN::Abstract::Serialize(serial);
}

bool SystemThemeSet::operator==(const SystemThemeSet& other) const
{
    return ArrayObjectEquals(Themes, other.Themes, -1) && MatchEntries(other);
}

} // namespace Root
