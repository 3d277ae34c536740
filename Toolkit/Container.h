// A widget that holds other widgets: the child list, minimum sizes up the tree and sizes down it.
#pragma once

#include "Toolkit/Widget.h"

#include <vector>

namespace Toolkit {

class gui_container : public gui_widget {
public:
    gui_container() = default;

    gui_size get_natural_size() override;
    bool is_container() const override { return true; }
    const char* get_type_name() const override { return "gui_container"; }
    int32_t get_kind() const override { return gui_kind_container; }
    void resize(int32_t width, int32_t height, bool apply) override;

    virtual void attach_child(gui_widget* child);
    virtual void detach_child(gui_widget* child) { }
    // Ignored when the child has a parent or this container has no window; a plain container holds one child.
    virtual void add_child(gui_widget* child, uint8_t alignment, int32_t weight, bool relayout);
    virtual void remove_child(gui_widget* child);
    virtual void remove_child_by_handle(gui_native_window* handle);
    // The decoration around the children; set_minimum adds 2a to the width and a + b to the height.
    virtual void get_margins(int32_t& a, int32_t& b);
    virtual void layout();
    virtual void fit(bool force);
    virtual void set_size_and_layout(int32_t width, int32_t height);
    virtual void set_minimum(int32_t width, int32_t height);

    // Reports widgets that occur twice in the tree and children whose parent link is wrong.
    void check_tree();

    // How many containers deep widgets may nest: layout, fitting and the system's drawing walk the tree on the stack.
    static constexpr int32_t max_depth = 256;
    // The number of containers above the widget.
    static int32_t depth_of(const gui_widget* widget);
    // Whether the child, with the widgets it holds, may join this container without nesting deeper than max_depth;
    // add_child refuses it otherwise.
    bool can_hold(const gui_widget* child) const;

    const std::vector<gui_widget*>& get_children() const { return m_children; }
    bool is_layout_pending() const { return m_layoutPending; }
    void set_layout_pending(bool pending) { m_layoutPending = pending; }
    gui_size get_children_min_size() const { return m_childrenMinSize; }
    void set_children_min_size(gui_size size) { m_childrenMinSize = size; }

protected:
    // Takes the minimum, fits the parents up the tree and lays out when that changed this container's size.
    void fit_to(gui_size minimum, bool force);
    // Appends the child and ties it to this container.
    void adopt_child(gui_widget* child, uint8_t alignment, int32_t weight);

    std::vector<gui_widget*> m_children;
    bool m_layoutPending = false;
    gui_size m_childrenMinSize;
};

} // namespace Toolkit
