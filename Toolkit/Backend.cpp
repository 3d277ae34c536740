// The installed back-end.
#include "Toolkit/Backend.h"

#include "Toolkit/Owner/SkinButton.h"
#include "Toolkit/Owner/SkinCheckbox.h"
#include "Toolkit/Owner/SkinFrame.h"
#include "Toolkit/Owner/SkinLabel.h"
#include "Toolkit/Owner/SkinScrollbar.h"
#include "Toolkit/Owner/SkinTogglebutton.h"

namespace Toolkit {

namespace {

gui_backend* g_backend = nullptr;

} // namespace

gui_backend* gui_backend::get()
{
    return g_backend;
}

void gui_backend::set(gui_backend* backend)
{
    g_backend = backend;
}

std::unique_ptr<gui_frame_impl> gui_backend::make_frame_impl()
{
    return std::make_unique<gui_skin_frame>();
}

std::unique_ptr<gui_scrollbar_impl> gui_backend::make_scrollbar_impl(bool ownerDrawn)
{
    return ownerDrawn ? std::make_unique<gui_skin_scrollbar>() : nullptr;
}

std::unique_ptr<gui_button_impl> gui_backend::make_button_impl(bool ownerDrawn)
{
    return ownerDrawn ? std::make_unique<gui_skin_button>() : nullptr;
}

std::unique_ptr<gui_checkbox_impl> gui_backend::make_checkbox_impl(bool ownerDrawn, bool toggle)
{
    if (!ownerDrawn)
        return nullptr;
    if (toggle)
        return std::make_unique<gui_skin_togglebutton>();
    return std::make_unique<gui_skin_checkbox>();
}

std::unique_ptr<gui_label_impl> gui_backend::make_label_impl(bool ownerDrawn)
{
    return ownerDrawn ? std::make_unique<gui_skin_label>() : nullptr;
}

} // namespace Toolkit
