// The radio button front: a check box whose implementation also keeps the group.
#include "Toolkit/Radiobutton.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

namespace {

std::unique_ptr<gui_checkbox_impl> MakeImpl(int32_t style)
{
    gui_backend* backend = gui_backend::get();
    return backend ? backend->make_radiobutton_impl(style < 0) : nullptr;
}

} // namespace

gui_radiobutton::gui_radiobutton(const std::string& text, int32_t style)
    : gui_checkable(MakeImpl(style), text)
{
}

void gui_radiobutton::set_parent(gui_widget* parent)
{
    gui_checkable::set_parent(parent);
    regroup();
}

void gui_radiobutton::regroup()
{
    if (m_impl)
        static_cast<gui_radiobutton_impl*>(m_impl.get())->regroup();
}

} // namespace Toolkit
