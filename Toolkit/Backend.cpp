// The installed back-end.
#include "Toolkit/Backend.h"

#include "Toolkit/Owner/SkinButton.h"
#include "Toolkit/Owner/SkinCheckListbox.h"
#include "Toolkit/Owner/SkinCheckbox.h"
#include "Toolkit/Owner/SkinCombobox.h"
#include "Toolkit/Owner/SkinFrame.h"
#include "Toolkit/Owner/SkinLabel.h"
#include "Toolkit/Owner/SkinListbox.h"
#include "Toolkit/Owner/SkinMenu.h"
#include "Toolkit/Owner/SkinRadiobutton.h"
#include "Toolkit/Owner/SkinRenderer.h"
#include "Toolkit/Owner/SkinScrollbar.h"
#include "Toolkit/Owner/SkinSeparator.h"
#include "Toolkit/Owner/SkinSlider.h"
#include "Toolkit/Owner/SkinStaticImage.h"
#include "Toolkit/Owner/SkinTextbox.h"
#include "Toolkit/Owner/SkinTogglebutton.h"
#include "Toolkit/Owner/SkinTool.h"
#include "Toolkit/Owner/SkinToolbar.h"

namespace Toolkit {

namespace {

gui_backend* g_backend = nullptr;
uint64_t g_installation = 0;

} // namespace

gui_backend* gui_backend::get()
{
    return g_backend;
}

void gui_backend::set(gui_backend* backend)
{
    g_backend = backend;
    ++g_installation;
}

uint64_t gui_backend::get_installation()
{
    return g_installation;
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

namespace {

// The skin implementation of a kind when owner-drawn, else none: native kinds are the back-end's own.
template <typename Skin, typename Interface> std::unique_ptr<Interface> Skinned(bool ownerDrawn)
{
    if (!ownerDrawn)
        return nullptr;
    return std::make_unique<Skin>();
}

} // namespace

std::unique_ptr<gui_radiobutton_impl> gui_backend::make_radiobutton_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_radiobutton, gui_radiobutton_impl>(ownerDrawn);
}

std::unique_ptr<gui_separator_impl> gui_backend::make_separator_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_separator, gui_separator_impl>(ownerDrawn);
}

std::unique_ptr<gui_staticimage_impl> gui_backend::make_staticimage_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_staticimage, gui_staticimage_impl>(ownerDrawn);
}

std::unique_ptr<gui_slider_impl> gui_backend::make_slider_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_slider, gui_slider_impl>(ownerDrawn);
}

std::unique_ptr<gui_textbox_impl> gui_backend::make_textbox_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_textbox, gui_textbox_impl>(ownerDrawn);
}

std::unique_ptr<gui_listbox_impl> gui_backend::make_listbox_impl(bool ownerDrawn, bool checks)
{
    if (checks)
        return Skinned<gui_skin_check_listbox, gui_listbox_impl>(ownerDrawn);
    return Skinned<gui_skin_listbox, gui_listbox_impl>(ownerDrawn);
}

std::unique_ptr<gui_combobox_impl> gui_backend::make_combobox_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_combobox, gui_combobox_impl>(ownerDrawn);
}

std::unique_ptr<gui_menu_impl> gui_backend::make_menu_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_menu, gui_menu_impl>(ownerDrawn);
}

std::unique_ptr<gui_menubar_impl> gui_backend::make_menubar_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_menubar, gui_menubar_impl>(ownerDrawn);
}

std::unique_ptr<gui_tool_impl> gui_backend::make_tool_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_tool, gui_tool_impl>(ownerDrawn);
}

std::unique_ptr<gui_toolbar_impl> gui_backend::make_toolbar_impl(bool ownerDrawn)
{
    return Skinned<gui_skin_toolbar, gui_toolbar_impl>(ownerDrawn);
}

std::unique_ptr<gui_part_renderer> gui_backend::make_part_renderer(bool skin)
{
    return Skinned<gui_skin_renderer, gui_part_renderer>(skin);
}

} // namespace Toolkit
