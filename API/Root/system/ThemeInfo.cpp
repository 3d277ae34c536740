// A theme's name: creation and stored form.
#include "API/Root/system/ThemeInfo.h"

#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<ThemeInfo> ThemeInfo::Func__New()
{
    QEN::StrongPtr<ThemeInfo> theme = QEN::NewPtr<ThemeInfo>();
    theme->Constructor();
    theme->PostInit();
    return theme;
}

void ThemeInfo::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Name", &Name, String());
    QEN::Abstract::Serialize(serial);
}

} // namespace Root
