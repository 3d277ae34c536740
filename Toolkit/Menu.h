// A menu entry: a command, check item, radio item, separator or sub-menu of a menu bar or popup menu.
// Entries are found by their command number when the user chooses them.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>
#include <vector>

namespace Toolkit {

class gui_image;
class gui_menu_impl;

enum gui_menu_kind : int32_t {
    gui_menu_submenu = 1,
    gui_menu_command = 2,
    gui_menu_check = 3,
    gui_menu_radio = 4,
    gui_menu_separator = 5,
};

class gui_menu : public gui_widget {
public:
    // Entries nest at most this deep below a menu bar or popup: each level opens a menu window of its own.
    static constexpr int32_t max_depth = 256;

    // The image is copied by the entry; null for none.
    gui_menu(int32_t kind, const std::string& text, gui_image* image, int32_t style);
    ~gui_menu() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_menu"; }
    int32_t get_kind() const override { return gui_kind_menu; }
    void enable(bool enabled) override;
    bool is_enabled() const override;

    int32_t get_entry_kind() const { return m_entryKind; }
    void set_checked(bool checked);
    bool is_checked() const;
    void set_visible(bool visible);
    bool is_visible() const override;
    // Shows the image beside the text (copied), or takes it away with null; separators have none.
    void set_image(gui_image* image);
    // The native menu the entry is in, or null.
    void* get_menu_handle() const;
    gui_menu_impl* get_impl() const { return m_impl.get(); }

    // The command map shared by every menu of the process; numbers start at 1 and are never reused.
    static uint32_t assign_command(gui_menu* entry);
    static gui_menu* find_command(uint32_t command);
    // The user chose the command: check and radio items are checked, then on_toggle and on_click are
    // raised on the entry. False when no living entry has the number.
    static bool choose(uint32_t command);

private:
    int32_t m_entryKind;
    std::unique_ptr<gui_menu_impl> m_impl;
    // The command numbers given to this entry, which leave the map with it.
    std::vector<uint32_t> m_commands;
};

} // namespace Toolkit
