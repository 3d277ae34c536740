// The editor record's stored form.
#include "API/GUI/ControlEditorData.h"

#include "Base/Serial.h"

namespace GUI {

// Stores both fields by name; Style passes through an int32_t copy, and whatever the serial leaves
// there is cast back.
void ControlEditorData::Serialize(QEN::Serial* serial)
{
    int32_t style = int32_t(Style);
    serial->Serialize("Style", EnumNames_ControlEditorStyle, &style, 0);
    Style = Enum_ControlEditorStyle(style);
    serial->Serialize("Selected", &Selected, false);
}

} // namespace GUI
