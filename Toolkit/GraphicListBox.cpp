// The graphic list box: item tree, display order, selection and input.
#include "Toolkit/GraphicListBox.h"

#include "Base/NumberCast.h"
#include "Toolkit/App.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/ScrollBar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace Toolkit {

namespace {

// Routes the canvas's events to the list box given as user data.
class gui_graphic_listbox_handler : public gui_event_handler {
public:
    static gui_graphic_listbox& Of(void* data) { return *static_cast<gui_graphic_listbox*>(data); }

    void on_mouse_down(gui_mouse_event& event, void* data) override { Of(data).handle_mouse_down(event); }
    void on_double_click(gui_mouse_event&, void* data) override { Of(data).handle_double_click(); }
    void on_mouse_move(gui_mouse_event& event, void* data) override { Of(data).handle_mouse_move(event.position); }
    void on_mouse_leave(gui_mouse_event&, void* data) override { Of(data).handle_mouse_leave(); }
    void on_key_down(gui_key_event& event, void* data) override { Of(data).handle_key_down(event); }
    void on_wheel(gui_wheel_event& event, void* data) override { Of(data).handle_wheel(event); }
};

gui_graphic_listbox_handler g_graphicListHandler;

// A bounded merge sort: an owner's comparison that is not a strict weak order can shuffle the
// result but never makes the sort read outside the list.
template <typename Less> void MergeSort(std::vector<int32_t>& values, Less less)
{
    std::vector<int32_t> buffer(values.size());
    for (size_t width = 1; width < values.size(); width *= 2) {
        for (size_t start = 0; start < values.size(); start += 2 * width) {
            size_t middle = std::min(start + width, values.size());
            size_t end = std::min(start + 2 * width, values.size());
            std::merge(values.begin() + start, values.begin() + middle, values.begin() + middle, values.begin() + end,
                buffer.begin() + start, less);
        }
        values.swap(buffer);
    }
}

bool GraphicItemLess(const gui_graphic_listbox_item& a, const gui_graphic_listbox_item& b)
{
    if (a.key != b.key)
        return a.key < b.key;
    // Items live in one vector in index order, so their addresses order them by index.
    return std::less<const gui_graphic_listbox_item*>()(&a, &b);
}

} // namespace

gui_graphic_listbox::gui_graphic_listbox(const gui_graphic_listbox_config& config)
    : gui_scroll_sizer(0x02 | 0x04 | 0x80000000u)
    , m_config(config)
    , m_sort(GraphicItemLess)
{
    gui_scroll_sizer::connect(&g_graphicListHandler, this, false, false);
}

gui_graphic_listbox::~gui_graphic_listbox() = default;

// ---- Items ----------------------------------------------------------------------------------------------------------

void gui_graphic_listbox::add_item(int32_t* indexHandle, const std::string& key, intptr_t data, gui_size size,
    const std::string& parentKey, intptr_t parentData, bool expanded, bool selected, bool lineBreak, bool visible)
{
    gui_graphic_listbox_item item;
    item.index_handle = indexHandle;
    item.key = key;
    item.data = data;
    item.size = size;
    item.parent_key = parentKey;
    item.parent_data = parentData;
    item.expanded = expanded;
    item.selected = selected;
    item.line_break = lineBreak;
    item.visible = visible;
    if (m_painter) {
        if (indexHandle)
            *indexHandle = int32_t((m_clearPending ? 0 : m_items.size()) + m_pendingItems.size());
        m_pendingItems.push_back(std::move(item));
        return;
    }
    if (indexHandle)
        *indexHandle = int32_t(m_items.size());
    m_items.push_back(std::move(item));
    m_needsRebuild = true;
}

void gui_graphic_listbox::remove_item(int32_t index)
{
    // The paint's passes hold the items.
    if (!is_index(index) || m_painter)
        return;
    m_items.erase(m_items.begin() + index);
    m_needsRebuild = true;
}

void gui_graphic_listbox::clear()
{
    if (m_painter) {
        // The owner's handle variables may go with its items: the entries forget them now.
        for (gui_graphic_listbox_item& item : m_items)
            item.index_handle = nullptr;
        m_pendingItems.clear();
        m_clearPending = true;
        return;
    }
    m_items.clear();
    m_order.clear();
    m_needsRebuild = true;
}

void gui_graphic_listbox::set_sort_function(sort_function function)
{
    m_sort = std::move(function);
    m_needsRebuild = true;
}

bool gui_graphic_listbox::is_selected(int32_t index) const
{
    return is_index(index) && m_items[size_t(index)].selected;
}

bool gui_graphic_listbox::is_expanded(int32_t index) const
{
    return is_index(index) && m_items[size_t(index)].expanded;
}

bool gui_graphic_listbox::is_visible(int32_t index) const
{
    return is_index(index) && m_items[size_t(index)].visible;
}

int32_t gui_graphic_listbox::get_first_selected() const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].selected)
            return int32_t(i);
    }
    return -1;
}

int32_t gui_graphic_listbox::get_hovered() const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].hovered)
            return int32_t(i);
    }
    return -1;
}

int32_t gui_graphic_listbox::get_selected_indices(std::vector<int32_t>& indices) const
{
    indices.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].selected)
            indices.push_back(int32_t(i));
    }
    return int32_t(indices.size());
}

const std::vector<int32_t>& gui_graphic_listbox::get_display_order()
{
    rebuild();
    return m_order;
}

// ---- Tree and order -------------------------------------------------------------------------------------------------

void gui_graphic_listbox::rebuild()
{
    if (!m_needsRebuild)
        return;
    int32_t count = int32_t(m_items.size());
    std::unordered_map<std::string, int32_t> byKey;
    std::unordered_map<intptr_t, int32_t> byData;
    for (int32_t i = 0; i < count; ++i) {
        gui_graphic_listbox_item& item = m_items[i];
        byKey[item.key] = i;
        byData[item.data] = i;
        if (item.index_handle)
            *item.index_handle = i;
        item.children.clear();
    }
    for (gui_graphic_listbox_item& item : m_items) {
        item.parent = -1;
        if (!item.parent_key.empty()) {
            auto found = byKey.find(item.parent_key);
            if (found != byKey.end())
                item.parent = found->second;
            else
                gui_app::report_error("Invalid parent_key");
        } else if (item.parent_data != 0) {
            auto found = byData.find(item.parent_data);
            if (found != byData.end())
                item.parent = found->second;
            else
                gui_app::report_error("Invalid parent_data");
        }
    }
    // Depths and the display comparison climb parent chains to their root, so a chain that comes back
    // to itself is cut where it closes and that item is reported like any other bad parent reference.
    std::vector<uint8_t> state(size_t(count), 0); // 0 unseen, 1 on the current chain, 2 done
    std::vector<int32_t> chain;
    for (int32_t i = 0; i < count; ++i) {
        chain.clear();
        for (int32_t j = i; j != -1 && state[j] == 0;) {
            state[j] = 1;
            chain.push_back(j);
            int32_t next = m_items[j].parent;
            if (next != -1 && state[next] == 1) {
                gui_app::report_error(m_items[j].parent_key.empty() ? "Invalid parent_data" : "Invalid parent_key");
                m_items[j].parent = next = -1;
            }
            j = next;
        }
        for (int32_t j : chain)
            state[j] = 2;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t depth = 0;
        for (int32_t p = m_items[i].parent; p != -1; p = m_items[p].parent)
            ++depth;
        m_items[i].depth = depth;
        if (m_items[i].parent != -1)
            m_items[m_items[i].parent].children.push_back(i);
    }
    m_order.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        m_order[i] = i;
    MergeSort(m_order, [this](int32_t a, int32_t b) { return tree_less(a, b); });
    m_needsRebuild = false;
}

// Reversal applies to the order of siblings, so that a reversed tree still shows every item after its
// ancestors and hides the right rows under a collapsed heading.
bool gui_graphic_listbox::tree_less(int32_t a, int32_t b) const
{
    const auto& items = m_items;
    if (items[a].parent == b)
        return false;
    if (items[b].parent == a)
        return true;
    int32_t ca = a, cb = b;
    while (!(items[ca].depth == items[cb].depth && items[ca].parent == items[cb].parent)) {
        int32_t da = items[ca].depth, db = items[cb].depth;
        if (da >= db)
            ca = items[ca].parent;
        if (db >= da)
            cb = items[cb].parent;
    }
    if (ca == cb)
        return items[a].depth < items[b].depth || (items[a].depth == items[b].depth && a < b);
    if (m_config.compare_reverse)
        std::swap(ca, cb);
    return m_sort ? m_sort(items[ca], items[cb]) : ca < cb;
}

int32_t gui_graphic_listbox::first_selected_position() const
{
    for (size_t position = 0; position < m_order.size(); ++position) {
        if (m_items[m_order[position]].selected)
            return int32_t(position);
    }
    return -1;
}

int32_t gui_graphic_listbox::display_position(int32_t index) const
{
    auto found = std::find(m_order.begin(), m_order.end(), index);
    return found == m_order.end() ? -1 : int32_t(found - m_order.begin());
}

// ---- Selection and flags --------------------------------------------------------------------------------------------

bool gui_graphic_listbox::can_select(int32_t index) const
{
    if (!is_index(index))
        return false;
    if (!m_config.siblings_only)
        return true;
    bool any = false;
    for (const gui_graphic_listbox_item& item : m_items) {
        if (!item.selected)
            continue;
        if (item.parent == m_items[index].parent)
            return true;
        any = true;
    }
    return !any;
}

void gui_graphic_listbox::select_item(int32_t index, bool quiet)
{
    if (!is_index(index))
        return;
    if (m_config.multi_select) {
        if (m_items[index].selected || !can_select(index))
            return;
        m_items[index].selected = true;
    } else {
        bool changed = false;
        for (size_t i = 0; i < m_items.size(); ++i) {
            bool selected = int32_t(i) == index;
            changed |= m_items[i].selected != selected;
            m_items[i].selected = selected;
        }
        if (!changed)
            return;
    }
    if (!quiet) {
        ensure_visible(index);
        refresh_all();
        raise_selection_changed();
    }
}

void gui_graphic_listbox::deselect_item(int32_t index, bool quiet)
{
    if (!is_index(index) || !m_items[index].selected)
        return;
    m_items[index].selected = false;
    if (!quiet) {
        refresh_all();
        raise_selection_changed();
    }
}

void gui_graphic_listbox::select_all()
{
    bool changed = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].selected && can_select(int32_t(i))) {
            m_items[i].selected = true;
            changed = true;
        }
    }
    if (changed) {
        refresh_all();
        raise_selection_changed();
    }
}

void gui_graphic_listbox::deselect_all()
{
    for (gui_graphic_listbox_item& item : m_items)
        item.selected = false;
}

void gui_graphic_listbox::set_expanded(int32_t index, bool expanded, bool quiet)
{
    if (!is_index(index))
        return;
    rebuild();
    bool changed = m_items[index].expanded != expanded;
    m_items[index].expanded = expanded;
    if (expanded) {
        for (int32_t p = m_items[index].parent; p != -1; p = m_items[p].parent) {
            changed |= !m_items[p].expanded;
            m_items[p].expanded = true;
        }
    }
    if (!quiet && changed && !m_items[index].children.empty())
        refresh_all();
}

void gui_graphic_listbox::set_visible(int32_t index, bool visible, bool quiet)
{
    if (!is_index(index))
        return;
    rebuild();
    bool changed = m_items[index].visible != visible;
    m_items[index].visible = visible;
    if (visible) {
        for (int32_t p = m_items[index].parent; p != -1; p = m_items[p].parent) {
            changed |= !m_items[p].visible;
            m_items[p].visible = true;
        }
    }
    if (!quiet && changed)
        refresh_all();
}

void gui_graphic_listbox::ensure_visible(int32_t index)
{
    if (!is_index(index))
        return;
    rebuild();
    for (int32_t p = m_items[index].parent; p != -1; p = m_items[p].parent)
        m_items[p].expanded = true;
    const gui_rect& area = m_items[index].area;
    gui_size view = view_size();
    auto bring = [](gui_scrollbar* bar, int32_t start, int32_t length, int32_t extent) {
        if (!bar || length >= extent)
            return;
        if (start < 0)
            bar->set_position(bar->get_position() + start);
        else if (start + length > extent && start <= extent)
            bar->set_position(bar->get_position() - extent + start + length);
    };
    bring(get_horizontal_bar(), area.x, area.width, view.width);
    bring(get_vertical_bar(), area.y, area.height, view.height);
}

void gui_graphic_listbox::set_scroll_position(gui_point position)
{
    m_scrollOrigin = position;
    if (gui_scrollbar* bar = get_horizontal_bar())
        bar->set_position(-position.x);
    if (gui_scrollbar* bar = get_vertical_bar())
        bar->set_position(-position.y);
}

// ---- Input ----------------------------------------------------------------------------------------------------------

void gui_graphic_listbox::handle_mouse_down(const gui_mouse_event& event)
{
    gui_size view = view_size();
    if (event.button == 2 || !gui_rect(0, 0, view.width, view.height).contains(event.position))
        return;
    for (gui_graphic_listbox_item& item : m_items) {
        if (item.expander_area.contains(event.position)) {
            item.expanded = !item.expanded;
            for (gui_graphic_listbox_item& other : m_items)
                other.hovered = false;
            refresh_all();
            return;
        }
    }
    int32_t hit = -1;
    for (size_t i = 0; i < m_items.size() && hit < 0; ++i) {
        if (m_items[i].area.contains(event.position))
            hit = int32_t(i);
    }
    if (hit < 0)
        return;

    if (m_config.multi_select && gui_app::is_key_down(gui_key_shift)) {
        extend_selection(hit);
        return;
    }

    enum class Mode { Toggle, Keep, Plain };
    Mode mode = Mode::Plain;
    if (m_config.multi_select && gui_app::is_key_down(gui_key_control))
        mode = Mode::Toggle;
    else if (event.button == 3 && m_items[hit].selected)
        mode = Mode::Keep;
    bool due = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        gui_graphic_listbox_item& item = m_items[i];
        bool isHit = int32_t(i) == hit;
        bool selected = mode == Mode::Toggle ? (isHit ? !item.selected : item.selected)
            : mode == Mode::Keep             ? item.selected
                                             : isHit;
        if (selected == item.selected)
            continue;
        due = true;
        if (!(mode == Mode::Toggle && selected && !can_select(int32_t(i)))) {
            item.selected = selected;
            if (selected)
                ensure_visible(int32_t(i));
        }
        refresh_area(item.area);
    }
    if (due)
        raise_selection_changed();
}

// Shift-click: selects every unselected item from the first selected one (or the top) to the hit one.
void gui_graphic_listbox::extend_selection(int32_t hit)
{
    rebuild();
    int32_t anchor = std::max(first_selected_position(), 0);
    int32_t target = display_position(hit);
    bool found = false;
    for (int32_t position = std::min(anchor, target); position <= std::max(anchor, target); ++position) {
        int32_t index = m_order[position];
        if (m_items[index].selected)
            continue;
        found = true;
        if (can_select(index)) {
            m_items[index].selected = true;
            if (index == hit)
                ensure_visible(hit);
        }
    }
    if (found) {
        refresh_all();
        raise_selection_changed();
    }
}

void gui_graphic_listbox::handle_double_click()
{
    int32_t first = get_first_selected();
    if (first < 0)
        return;
    m_items[first].expanded = !m_items[first].expanded;
    refresh_all();
}

void gui_graphic_listbox::handle_mouse_move(gui_point position)
{
    bool changed = false;
    for (gui_graphic_listbox_item& item : m_items) {
        bool hovered = item.area.contains(position);
        changed |= hovered != item.hovered;
        item.hovered = hovered;
    }
    if (changed)
        refresh_all();
}

void gui_graphic_listbox::handle_mouse_leave()
{
    for (gui_graphic_listbox_item& item : m_items)
        item.hovered = false;
    refresh_all();
}

void gui_graphic_listbox::handle_key_down(const gui_key_event& event)
{
    // The order must describe the items that exist now, not those of the last paint.
    rebuild();
    int32_t count = int32_t(m_order.size());
    int32_t n = first_selected_position();
    switch (event.key) {
    case gui_key_home:
        n = 0;
        break;
    case gui_key_up:
    case gui_key_left:
        n = std::max(n - 1, 0);
        break;
    case gui_key_down:
    case gui_key_right:
        n = std::min(n + 1, count - 1);
        break;
    case gui_key_end:
        n = count - 1;
        break;
    default:
        if (m_config.multi_select && event.key == gui_key_a && gui_app::is_key_down(gui_key_control))
            select_all();
        return;
    }
    bool changed = false;
    for (int32_t position = 0; position < count; ++position) {
        int32_t index = m_order[position];
        bool selected = position == n;
        if (m_items[index].selected == selected)
            continue;
        m_items[index].selected = selected;
        if (selected)
            ensure_visible(index);
        refresh_area(m_items[index].area);
        changed = true;
    }
    if (changed)
        raise_selection_changed();
}

void gui_graphic_listbox::handle_wheel(const gui_wheel_event& event)
{
    double step = double(gui_app::get_wheel_lines()) * m_rowHeight;
    gui_scrollbar* horizontal = get_horizontal_bar();
    // Summed in floating point and truncated there: a script's item heights may be any integer.
    auto moved = [](gui_scrollbar* bar, double by) {
        bar->set_position(QEN::SaturatingCast<int32_t>(double(bar->get_position()) + std::trunc(by)));
    };
    if (gui_scrollbar* vertical = get_vertical_bar()) {
        moved(vertical, -event.dy * step);
        if (horizontal)
            moved(horizontal, event.dx * step);
    } else if (horizontal) {
        moved(horizontal, (event.dx - event.dy) * step);
    }
}

// ---- Canvas and scrollbars ------------------------------------------------------------------------------------------

void gui_graphic_listbox::refresh_all()
{
    refresh();
}

void gui_graphic_listbox::refresh_area(const gui_rect& area)
{
    refresh(0, &area);
}

void gui_graphic_listbox::raise_selection_changed()
{
    gui_event changed;
    changed.sender = get_canvas();
    gui_object::raise_event(changed, gui_slot::on_select);
}

gui_size gui_graphic_listbox::view_size()
{
    gui_canvas* canvas = get_canvas();
    return canvas ? canvas->get_size() : gui_size(0, 0);
}

void gui_graphic_listbox::set_background_color(gui_color color)
{
    if (gui_canvas* canvas = get_canvas())
        canvas->set_background_color(color);
    gui_scroll_sizer::set_background_color(color);
}

void gui_graphic_listbox::set_foreground_color(gui_color color)
{
    if (gui_canvas* canvas = get_canvas())
        canvas->set_foreground_color(color);
    gui_scroll_sizer::set_foreground_color(color);
}

void gui_graphic_listbox::set_focus()
{
    if (gui_canvas* canvas = get_canvas())
        canvas->set_focus();
}

bool gui_graphic_listbox::has_focus() const
{
    const gui_canvas* canvas = get_canvas();
    return canvas && canvas->has_focus();
}

void gui_graphic_listbox::set_tooltip(const std::string& text)
{
    if (gui_canvas* canvas = get_canvas())
        canvas->set_tooltip(text);
}

std::string gui_graphic_listbox::get_tooltip() const
{
    const gui_canvas* canvas = get_canvas();
    return canvas ? canvas->get_tooltip() : std::string();
}

} // namespace Toolkit
