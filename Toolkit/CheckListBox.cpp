// The check list front; everything else is the list box's.
#include "Toolkit/CheckListBox.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

namespace {

std::unique_ptr<gui_listbox_impl> MakeImpl(int32_t style)
{
    gui_backend* backend = gui_backend::get();
    return backend ? backend->make_listbox_impl(style < 0, true) : nullptr;
}

} // namespace

gui_check_listbox::gui_check_listbox(int32_t style, gui_font* font)
    : gui_listbox(MakeImpl(style), style, font)
{
}

} // namespace Toolkit
