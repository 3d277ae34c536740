// Menu entries and the process-wide command map.
#include "Toolkit/Menu.h"

#include "Toolkit/Backend.h"

#include <map>

namespace Toolkit {

namespace {

// The next number to hand out. assign_command counts it up, and a deleted entry does not give its
// numbers back.
uint32_t g_nextCommand = 1;

// The map is a local static, so it is built on first use and is ready even if a menu is made
// during static initialisation.
std::map<uint32_t, gui_menu*>& CommandMap()
{
    static std::map<uint32_t, gui_menu*> map;
    return map;
}

} // namespace

gui_menu::gui_menu(int32_t kind, const std::string& text, gui_image* image, int32_t style)
    : m_entryKind(kind)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_menu_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, kind, text, 0);
    if (m_impl->needs_subclassing())
        subclass_window(true);
    if (image)
        m_impl->set_image(image);
}

// The entry leaves the command map before anything else, so a command chosen later never reaches it.
gui_menu::~gui_menu()
{
    auto& map = CommandMap();
    // By its own numbers: a bar of many entries deletes them in time proportional to their count.
    for (uint32_t command : m_commands) {
        auto it = map.find(command);
        // The entry is erased only if the number still leads to this object, so a number since
        // mapped to another entry is kept.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_impl.reset();
}

gui_size gui_menu::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(-1, -1);
}

void gui_menu::enable(bool enabled)
{
    if (m_impl)
        m_impl->set_enabled(enabled);
}

bool gui_menu::is_enabled() const
{
    return m_impl && m_impl->is_enabled();
}

void gui_menu::set_checked(bool checked)
{
    if (m_impl)
        m_impl->set_checked(checked);
}

bool gui_menu::is_checked() const
{
    return m_impl && m_impl->is_checked();
}

void gui_menu::set_visible(bool visible)
{
    if (m_impl)
        m_impl->set_visible(visible);
}

bool gui_menu::is_visible() const
{
    return m_impl && m_impl->is_visible();
}

void gui_menu::set_image(gui_image* image)
{
    if (m_impl && m_entryKind != gui_menu_separator)
        m_impl->set_image(image);
}

void* gui_menu::get_menu_handle() const
{
    return m_impl ? m_impl->get_menu_handle() : nullptr;
}

// Gives the entry a new number and records it in both directions: the map serves find_command, and
// m_commands lets the destructor remove just its own numbers. A null entry still uses up a number,
// which find_command then answers with null.
uint32_t gui_menu::assign_command(gui_menu* entry)
{
    uint32_t command = g_nextCommand++;
    CommandMap()[command] = entry;
    if (entry)
        entry->m_commands.push_back(command);
    return command;
}

gui_menu* gui_menu::find_command(uint32_t command)
{
    auto& map = CommandMap();
    auto it = map.find(command);
    return it == map.end() ? nullptr : it->second;
}

// Carries out a chosen command: a check or radio entry changes state and raises on_toggle first,
// then on_click follows for every kind. False means that no entry stands behind the number.
bool gui_menu::choose(uint32_t command)
{
    gui_menu* entry = find_command(command);
    if (!entry)
        return false;
    int32_t kind = entry->get_entry_kind();
    if (kind == gui_menu_check || kind == gui_menu_radio) {
        // A radio entry ends up checked even if it already was, while a check entry flips. Other
        // radio entries are not cleared here.
        entry->set_checked(kind == gui_menu_radio || !entry->is_checked());
        gui_event toggle(entry);
        gui_object::raise_event(toggle, gui_slot::on_toggle);
        // A handler may have deleted the entry.
        entry = find_command(command);
        // The command was found and its toggle raised, so the result is true although no click
        // follows. Looking up the number again avoids touching the old pointer, because the
        // destructor takes the entry out of the map.
        if (!entry)
            return true;
    }
    gui_mouse_event click;
    click.sender = entry;
    gui_object::raise_event(click, gui_slot::on_click);
    return true;
}

} // namespace Toolkit
