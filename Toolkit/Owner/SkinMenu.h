// The owner-drawn menu bar and menu entry: they draw nothing and take no input; the fronts keep the menu
// tree, and these answer the implementation queries with fixed values.
#pragma once

#include "Toolkit/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Toolkit {

class gui_canvas;
class gui_native_window;
class gui_widget;

// The menu bar has no window at all.
class gui_skin_menubar {
public:
    gui_native_window* create(gui_widget*) { return nullptr; }
    gui_size get_best_size() const { return { -1, -1 }; }
    void add_menu(gui_widget*, int32_t) { }
    bool is_native() const { return false; }

private:
    // Kept for the front, which the implementation does not read.
    std::vector<uint32_t> m_values;
};

class gui_skin_menu {
public:
    gui_skin_menu();
    ~gui_skin_menu();

    // Kind and label stay with the front. The surface is never shown nor connected.
    gui_native_window* create(gui_widget* front, int32_t kind, const std::string& label, void* extra);
    gui_size get_best_size() const { return { -1, -1 }; }
    void set_checked(bool) { }
    bool is_checked() const { return false; }
    bool is_enabled() const { return false; }
    void set_enabled(bool) { }
    bool is_visible() const { return m_visible; }
    void set_visible(bool visible) { m_visible = visible; }
    bool is_native() const { return false; }

private:
    std::vector<uint32_t> m_values;
    std::unique_ptr<gui_canvas> m_surface;
    bool m_visible = false;
};

} // namespace Toolkit
