// Spacers: a toolkit spacer, or an empty fixed sizer while frozen.
#include "API/GUI/Spacer.h"

#include "Base/Serial.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Spacer.h"

#include <memory>

namespace GUI {

QEN::StrongPtr<Spacer> Spacer::Func__New()
{
    QEN::StrongPtr<Spacer> spacer = QEN::NewPtr<Spacer>();
    spacer->Constructor();
    spacer->PostInit();
    return spacer;
}

void Spacer::Func_Create()
{
    if (ReplaceWidget())
        return;
    // Always native: a spacer draws nothing.
    if (IsFrozen())
        Handle = std::make_unique<Toolkit::gui_sizer>(Toolkit::gui_sizer_manual, 1).release();
    else
        Handle = std::make_unique<Toolkit::gui_spacer>().release();
    CreateBase();
}

void Spacer::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Control::Serialize(serial);
}

} // namespace GUI
