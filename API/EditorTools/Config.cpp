// The editor tools' configuration: its two record arrays go through the serializer's record-array form, which also
// applies the property changer's remove and move requests and refuses counts beyond the serializer's limit.
#include "API/EditorTools/Config.h"

#include "Base/Serial.h"

namespace EditorTools {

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
    serial->SerializeConnection("ToolbarTools", &ToolbarTools);
    serial->SerializeConnection("NavigationTools", &NavigationTools);
    Root::Config::Serialize(serial);
}

bool Config::operator==(const Config& other) const
{
    return Root::Config::operator==(other) && ArrayEquals(ToolbarTools, other.ToolbarTools)
        && ArrayEquals(NavigationTools, other.NavigationTools);
}

bool ArrayEquals(const QEN::Array<Root::EditorToolbarTool>& a, const QEN::Array<Root::EditorToolbarTool>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace EditorTools
