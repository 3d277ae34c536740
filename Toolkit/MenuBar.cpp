// The menu bar front.
#include "Toolkit/MenuBar.h"

#include "Toolkit/Backend.h"
#include "Toolkit/Container.h"

namespace Toolkit {

// Creates the bar's native side through the back-end. Without a back-end, or when it makes no
// impl, m_impl and m_menu stay null and the other methods check for that. Only the sign of style
// is passed on.
gui_menubar::gui_menubar(int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_menubar_impl(style < 0);
    if (m_impl)
        m_menu = m_impl->create(this);
}

gui_menubar::~gui_menubar()
{
    m_impl.reset();
}

gui_size gui_menubar::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(-1, -1);
}

void gui_menubar::add_entry(gui_menu* entry, gui_menu* parent)
{
    if (m_impl && entry)
        m_impl->add_entry(entry, parent);
}

// Walks the subtree depth first with container unchanged, so a bar looks for its window from the
// point of attachment, not from its own parent.
void gui_menubar::attach_in(gui_widget* subtree, gui_widget* container)
{
    if (!subtree)
        return;
    if (subtree->get_kind() == gui_kind_menubar) {
        auto* bar = static_cast<gui_menubar*>(subtree);
        gui_widget* window = container;
        while (window && window->get_kind() != gui_kind_window)
            window = window->get_parent();
        // A window without a native widget is passed over; nothing here tries again later.
        if (bar->m_impl && window && window->get_native_widget())
            bar->m_impl->attach_to(window->get_native_widget());
        return;
    }
    if (subtree->is_container())
        for (gui_widget* child : static_cast<gui_container*>(subtree)->get_children())
            attach_in(child, container);
}

} // namespace Toolkit
