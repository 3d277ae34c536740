// Containers: adding and removing children, layout down the tree and fitting up it.
#include "Toolkit/Container.h"

#include "Toolkit/App.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/NativeWindow.h"

#include <algorithm>
#include <set>

namespace Toolkit {

gui_size gui_container::get_natural_size()
{
    return m_childrenMinSize.max(m_requestedSize);
}

void gui_container::resize(int32_t width, int32_t height, bool apply)
{
    // An unchanged size ends here without a layout; callers that need one anyway call layout
    // themselves.
    if (gui_size(width, height) == m_currentSize)
        return;
    m_currentSize = { width, height };
    // With apply false the size is recorded and the children are laid out, but this container's
    // own window is left alone.
    if (apply && m_native)
        m_native->set_size(m_currentSize);
    layout();
}

void gui_container::attach_child(gui_widget* child)
{
    if (m_native && child->get_native_widget())
        child->get_native_widget()->set_parent(m_native);
    // Menu bars have no window: the enclosing window shows them.
    gui_menubar::attach_in(child, this);
}

void gui_container::adopt_child(gui_widget* child, uint8_t alignment, int32_t weight)
{
    // The list holds plain pointers: remove_child unlinks a widget without deleting it.
    m_children.push_back(child);
    child->set_parent(this);
    child->set_alignment(alignment);
    child->set_weight(weight);
    attach_child(child);
}

// A widget without a parent has depth 0, and so has null. A chain that loops stops counting at
// 1025, well past max_depth, so can_hold refuses it.
int32_t gui_container::depth_of(const gui_widget* widget)
{
    int32_t depth = 0;
    // Every join was checked, so the chain ends; the bound only keeps a broken one from running on.
    for (const gui_widget* at = widget ? widget->get_parent() : nullptr; at && depth <= 4 * max_depth;
         at = at->get_parent())
        ++depth;
    return depth;
}

// Walks the child's tree level by level, without recursion, so even a very deep tree cannot
// exhaust the stack. In a container at depth 255 the room is 0: a lone child fits, but a child
// that holds another is refused when below reaches 1.
bool gui_container::can_hold(const gui_widget* child) const
{
    // The levels below the child, counted down to where they would pass the bound.
    const int32_t room = max_depth - depth_of(this) - 1;
    std::vector<const gui_widget*> level { child };
    for (int32_t below = 0; !level.empty(); ++below) {
        if (below > room)
            return false;
        std::vector<const gui_widget*> next;
        for (const gui_widget* widget : level) {
            if (widget && widget->is_container()) {
                const auto& children = static_cast<const gui_container*>(widget)->get_children();
                next.insert(next.end(), children.begin(), children.end());
            }
        }
        level.swap(next);
    }
    return true;
}

void gui_container::add_child(gui_widget* child, uint8_t alignment, int32_t weight, bool relayout)
{
    if (!child || child->has_parent() || !m_native || !m_children.empty())
        return;
    if (!can_hold(child)) {
        gui_app::report_error("Widget tree too deep.");
        return;
    }
    adopt_child(child, alignment, weight);
    m_childrenMinSize = m_childrenMinSize.max(child->get_best_size());
    gui_size size = m_currentSize.max(m_childrenMinSize);
    child->resize(size.width, size.height, true);
    // Raised before resize, whose layout clears it. If the container already has this size, resize
    // does nothing and the flag stays up, so that a later set_minimum lays out although nothing
    // has to grow.
    m_layoutPending = true;
    if (size.width > 0 || size.height > 0)
        resize(size.width, size.height, true);
    if (relayout) {
        gui_container* parent = get_parent_container();
        (parent ? parent : this)->fit(false);
    }
}

void gui_container::remove_child(gui_widget* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    // The child is already off the list but still names this container as its parent while it is
    // detached.
    if (child->has_native_widget())
        detach_child(child);
    child->set_parent(nullptr);
}

void gui_container::remove_child_by_handle(gui_native_window* handle)
{
    for (gui_widget* child : m_children) {
        if (child->get_native_widget() == handle) {
            remove_child(child);
            // The loop must end here, because remove_child has changed the vector it walks.
            return;
        }
    }
}

void gui_container::get_margins(int32_t& a, int32_t& b)
{
    a = b = 0;
}

void gui_container::layout()
{
    for (gui_widget* child : m_children) {
        child->resize(m_currentSize.width, m_currentSize.height, true);
        // A child container whose size did not change returns early from resize, so its layout is
        // called here to reach the levels below.
        if (child->is_container())
            static_cast<gui_container*>(child)->layout();
    }
    m_layoutPending = false;
}

void gui_container::fit(bool force)
{
    gui_size minimum(0, 0);
    for (gui_widget* child : m_children)
        minimum = minimum.max(child->get_best_size());
    fit_to(minimum, force);
}

// Each parent's fit leads back here, so the minimum climbs until a container without a parent is
// reached; that one stops after set_minimum.
void gui_container::fit_to(gui_size minimum, bool force)
{
    gui_size before = get_size();
    set_minimum(minimum.width, minimum.height);
    gui_container* parent = get_parent_container();
    if (!parent)
        return;
    parent->fit(false);
    // Compared only after the parents were fitted, since their layout may have resized this
    // container too.
    if (get_size() != before || force)
        layout();
}

void gui_container::set_size_and_layout(int32_t width, int32_t height)
{
    // Kept so that get_natural_size goes on counting the requested size after the children's
    // minimum is worked out anew.
    m_requestedSize = { width, height };
    set_minimum(width, height);
    layout();
}

void gui_container::set_minimum(int32_t width, int32_t height)
{
    int32_t a = 0;
    int32_t b = 0;
    get_margins(a, b);
    // With margins a = 4 and b = 20, children needing 100 by 50 give a minimum of 108 by 74.
    m_childrenMinSize = { width + 2 * a, height + a + b };
    if (!(m_currentSize < m_childrenMinSize) && !m_layoutPending)
        return;
    gui_size size = m_currentSize.max(m_childrenMinSize);
    // Reached with a layout still pending: resize would return at once for an equal size, so
    // layout is called directly.
    if (size == m_currentSize) {
        layout();
        return;
    }
    resize(size.width, size.height, true);
    // Filled in after resize, so the event carries the new size.
    gui_size_event record;
    record.sender = this;
    record.size = m_currentSize;
    raise_event(record, gui_slot::on_size);
}

namespace {

void CheckChildren(const gui_container* container, std::set<const gui_widget*> seen)
{
    for (gui_widget* child : container->get_children()) {
        bool first = seen.insert(child).second;
        if (!first)
            gui_app::report_error("Duplicate child found in gui_widget tree");
        // A wrong parent link is only reported; the child's own children are still checked.
        if (child->get_parent() != container)
            gui_app::report_error("Child/parent inequal relationship in gui_widget tree");
        // A widget seen before may be an ancestor: walking it again would never end.
        if (first && child->is_container())
            CheckChildren(static_cast<const gui_container*>(child), seen);
    }
}

} // namespace

void gui_container::check_tree()
{
    // Climbs to the topmost container first, so the check covers the whole tree whichever
    // container it is called on.
    gui_container* top = this;
    while (gui_container* parent = top->get_parent_container())
        top = parent;
    CheckChildren(top, {});
}

} // namespace Toolkit
