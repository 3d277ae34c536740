// The owner-drawn menu bar and menu entry: they draw nothing and take no input; the fronts keep the menu
// tree, and these answer the implementation queries with fixed values.
#pragma once

#include "Toolkit/ControlImpl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Toolkit {

class gui_canvas;
class gui_native_window;
class gui_widget;

// The menu bar has no window at all.
class gui_skin_menubar : public gui_menubar_impl {
public:
    void* create(gui_menubar*) override { return nullptr; }
    gui_size measure() override { return { -1, -1 }; }
    // Adding does nothing and reports nothing.
    void add_entry(gui_menu*, gui_menu*) override { }
    bool needs_subclassing() const override { return false; }
    bool is_native() const { return false; }

private:
    // Kept for the front, which the implementation does not read.
    std::vector<uint32_t> m_values;
};

class gui_skin_menu : public gui_menu_impl {
public:
    gui_skin_menu();
    ~gui_skin_menu() override;

    // Kind and label stay with the front. The surface is never shown nor connected.
    gui_native_window* create(gui_menu* front, int32_t kind, const std::string& label, int32_t spare) override;
    gui_size measure() override { return { -1, -1 }; }
    void set_checked(bool) override { }
    bool is_checked() const override { return false; }
    bool is_enabled() const override { return false; }
    void set_enabled(bool) override { }
    bool is_visible() const override { return m_visible; }
    void set_visible(bool visible) override { m_visible = visible; }
    bool needs_subclassing() const override { return false; }
    bool is_native() const { return false; }

private:
    std::vector<uint32_t> m_values;
    std::unique_ptr<gui_canvas> m_surface;
    bool m_visible = false;
};

} // namespace Toolkit
