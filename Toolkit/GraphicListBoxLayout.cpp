// The graphic list box's layout: heading rows, flowing item rows and the scrollbars' ranges.
#include "Toolkit/GraphicListBox.h"

#include "Toolkit/App.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Image.h"
#include "Toolkit/Painter.h"
#include "Toolkit/ScrollBar.h"

#include <algorithm>
#include <climits>

namespace Toolkit {

// Lays out and paints the list in one sweep over the display order, stacking heading rows and
// flowing the other items in lines beneath them. draw_content sets the painter and the update
// rectangle, then layout_content brings the order up to date and repeats run_pass until the
// scrollbar positions stay put, at most four times. A pass leaves its pen and size extremes in the
// Pass, from which the scrollbar ranges and steps are derived. With m_painter null the same pass
// only places items, since the paint helpers return at once. The areas stored in the items are
// view co-ordinates, valid for the offsets of the last pass.
struct gui_graphic_listbox::Pass {
    gui_size view;
    gui_point pen;
    // Stays INT32_MAX until a flowing item is placed; heading rows do not count.
    int32_t smallestHeight;
    int32_t widestWidth;
};

// With heading_depth 0, an item at depth 0 that has children is a heading, while one at depth 1
// flows like an ordinary item even if it has children. The index is not checked here.
bool gui_graphic_listbox::is_heading(int32_t index) const
{
    const gui_graphic_listbox_item& item = m_items[index];
    return !(m_config.heading_text == m_config.heading_background) && !item.children.empty()
        && item.depth <= m_config.heading_depth;
}

// Items hidden by their own flag are also deselected; those merely tucked under a collapsed
// ancestor keep their selection for when it is expanded again.
void gui_graphic_listbox::zero_item(gui_graphic_listbox_item& item, bool deselect)
{
    item.area = gui_rect();
    item.expander_area = gui_rect();
    if (deselect)
        item.selected = false;
}

// Passes over the items after a collapsed one that descend from it; answers the next display position.
int32_t gui_graphic_listbox::skip_hidden_descendants(int32_t ancestor, int32_t position)
{
    // Walks up the parent links, so it finds descendants at any depth; the chain must end at -1.
    auto descends = [&](int32_t index) {
        for (int32_t p = m_items[index].parent; p != -1; p = m_items[p].parent) {
            if (p == ancestor)
                return true;
        }
        return false;
    };
    // Stopping at the first non-descendant relies on the display order keeping a subtree together
    // behind its root. With A collapsed in the order A, A1, A1a, B, a call with position 1 answers
    // 3, the position of B.
    while (position < int32_t(m_order.size()) && descends(m_order[position])) {
        zero_item(m_items[m_order[position]], false);
        ++position;
    }
    return position;
}

void gui_graphic_listbox::run_pass(Pass& pass, int32_t hx, int32_t vy)
{
    const gui_size view = pass.view;
    gui_point& pen = pass.pen;
    pen = gui_point(hx, vy);
    // Each pass records its own start, so after a repeat the origin matches the areas the items
    // finally got.
    m_scrollOrigin = pen;
    pass.smallestHeight = INT32_MAX;
    pass.widestWidth = 0;
    int32_t count = int32_t(m_order.size());
    int32_t k = 0;
    while (k < count) {
        gui_graphic_listbox_item& first = m_items[m_order[k]];
        if (!first.visible) {
            zero_item(first, true);
            ++k;
            continue;
        }
        pen.x = hx;
        // Several headings may follow one another, as when an expanded heading's first child is
        // itself a heading; each takes a full row before any item flows.
        while (k < count && m_items[m_order[k]].visible && is_heading(m_order[k])) {
            int32_t heading = m_order[k];
            // A heading is hit through its row only; an area left from when it was an item would be stale.
            m_items[heading].area = gui_rect();
            m_items[heading].expander_area = gui_rect(pen.x, pen.y, view.width, m_headingHeight);
            paint_heading(heading, pen, view.width);
            pen.y += m_headingHeight;
            ++k;
            if (!m_items[heading].expanded)
                k = skip_hidden_descendants(heading, k);
        }
        if (k >= count)
            break;

        // A group is a run of items with the same parent. The loop above stopped at an item that
        // is hidden or no heading, so the group always takes at least this one and the outer loop
        // moves on.
        const int32_t groupFrom = k;
        const gui_point groupStart = pen;
        int32_t groupParent = m_items[m_order[k]].parent;
        int32_t indent = m_config.indentation * m_items[m_order[k]].depth;
        pen.x += indent;
        int32_t lineHeight = 0;
        while (k < count) {
            int32_t index = m_order[k];
            gui_graphic_listbox_item& item = m_items[index];
            // The children of an expanded item have another parent, so they end the group and
            // start a new one below it with their own indentation.
            if (item.parent != groupParent || (item.visible && is_heading(index)))
                break;
            ++k;
            if (!item.visible) {
                zero_item(item, true);
                continue;
            }
            // An automatic width fills the line: with a view of 200, an indent of 6 and no
            // horizontal offset it is 194, which just fits, and the next item wraps.
            int32_t width = item.size.width == 0 ? view.width - indent : item.size.width;
            int32_t height = item.size.height == 0 ? (m_textHeight == 0 ? 32 : m_textHeight + 2) : item.size.height;
            // On the group's first item lineHeight is still 0, so a line break or an overwide item
            // there leaves no blank line.
            if (item.line_break || pen.x + width > view.width) {
                pen.x = hx + indent;
                pen.y += lineHeight;
                lineHeight = 0;
            }
            item.area = gui_rect(pen.x, pen.y, width, height);
            item.expander_area = gui_rect();
            pen.x += width;
            lineHeight = std::max(lineHeight, height);
            pass.smallestHeight = std::min(pass.smallestHeight, height);
            pass.widestWidth = std::max(pass.widestWidth, width);
            if (!item.expanded)
                k = skip_hidden_descendants(index, k);
        }
        // The last line has not been added to the pen yet; without this the next group would
        // overlap it.
        pen.y += lineHeight;
        paint_group(groupFrom, k, groupStart, pen.y, view.width);
    }
    pen.x = hx;
    if (m_painter) {
        gui_rect viewRect(0, 0, view.width, view.height);
        // Fills what lies below the content. With hx at -30 the width is the view's plus 30, so
        // the fill still ends at the right edge.
        draw_background(*m_painter, viewRect, gui_rect(hx, pen.y, view.width - hx, view.height - pen.y));
    }
}

void gui_graphic_listbox::paint_heading(int32_t heading, gui_point pen, int32_t viewWidth)
{
    const gui_graphic_listbox_item& item = m_items[heading];
    if (!m_painter || !item.expander_area.intersects(m_update))
        return;
    gui_painter& painter = *m_painter;
    const gui_rect& row = item.expander_area;
    const int32_t indent = m_config.indentation * item.depth;
    // The heading's box starts after the indentation, so the strip to its left needs the
    // background separately.
    draw_background(
        painter, gui_rect(0, 0, viewWidth, view_size().height), gui_rect(row.x, row.y, indent, m_headingHeight));
    painter.draw_rectangle(gui_rect(row.x + indent, row.y, row.width - indent, m_headingHeight),
        { m_config.heading_border, m_config.heading_background, true, 1 });

    const gui_size mark = m_config.expander_size;
    // Centres the mark on the row: with padding 5, a row height of 20 and a mark 16 high, it sits
    // 5 + 10 - 8 = 7 below the pen.
    gui_point at(
        pen.x + m_config.padding.width + indent, pen.y + m_config.padding.height + m_rowHeight / 2 - mark.height / 2);
    const gui_draw_style line { m_config.heading_border, m_config.heading_border, false, 1 };
    gui_image* image = item.expanded ? m_config.expanded_image : m_config.collapsed_image;
    if (image) {
        painter.draw_image(at, *image);
    } else {
        // The horizontal stroke alone makes a minus for an expanded heading; the vertical one
        // below turns it into a plus for a collapsed one.
        painter.draw_line(
            gui_point(at.x + mark.width, at.y + mark.height / 2), gui_point(at.x, at.y + mark.height / 2), line);
        if (!item.expanded) {
            painter.draw_line(
                gui_point(at.x + mark.width / 2, at.y + mark.height), gui_point(at.x + mark.width / 2, at.y), line);
        }
    }

    painter.set_font(get_canvas() ? get_canvas()->get_font() : nullptr);
    gui_point text(at.x + mark.width + m_config.padding.width,
        pen.y + m_config.padding.height + m_rowHeight / 2 - m_textHeight / 2);
    std::string caption = item.key;
    // Searching for an empty separator would match at the end of the key and leave no caption.
    // With "/" the key "Games/Arcade" shows "Arcade", and a key without the separator is shown
    // whole.
    if (!m_config.heading_separator.empty()) {
        size_t cut = caption.rfind(m_config.heading_separator);
        if (cut != std::string::npos)
            caption = caption.substr(cut + m_config.heading_separator.size());
    }
    painter.draw_text(gui_rect(text.x, text.y, row.width - indent, m_headingHeight), caption,
        { m_config.heading_text, m_config.heading_background, false, 1 }, gui_text_left_top, false);
}

// The group's band gets the background, then the owner draws each of its items that the update reaches.
void gui_graphic_listbox::paint_group(int32_t from, int32_t to, gui_point start, int32_t bottom, int32_t viewWidth)
{
    if (!m_painter)
        return;
    // The band starts at the unindented left edge, so it also covers the indentation and the gaps
    // beside short lines. It must be filled before the items, or it would cover them.
    gui_rect band(start.x, start.y, viewWidth - start.x, bottom - start.y);
    if (band.intersects(m_update))
        draw_background(*m_painter, gui_rect(0, 0, viewWidth, view_size().height), band);
    for (int32_t k = from; k < to; ++k) {
        gui_graphic_listbox_item& item = m_items[m_order[k]];
        // The range can include hidden items and descendants of collapsed ones; their zeroed areas
        // keep them from the owner.
        if (!item.area.size().is_positive() || !item.area.intersects(m_update))
            continue;
        gui_graphic_item_event drawing;
        drawing.sender = get_canvas();
        drawing.painter = m_painter;
        drawing.item = &item;
        gui_object::raise_event(drawing, gui_slot::on_item_draw);
    }
}

void gui_graphic_listbox::draw_background(gui_painter& painter, const gui_rect& view, const gui_rect& target)
{
    gui_canvas* canvas = get_canvas();
    // A canvas without a colour of its own shows the window colour, as a system window's class brush does.
    gui_color color = canvas && (canvas->get_style_flags() & gui_style_background_set)
        ? canvas->get_background_color()
        : gui_color::from_system(gui_system_window);
    painter.draw_rectangle(target, { color, color, true, 1 });
    const gui_image* image = m_config.background_image;
    if (!image)
        return;
    const int32_t w = image->get_size().width;
    const int32_t h = image->get_size().height;
    const int32_t margin = int32_t(std::min(w, h) * 0.1);
    // The place depends on the view and not on the target, so pieces painted for separate bands
    // join into one picture. A 200 by 100 image has a margin of 10, and in a 640 by 480 view lands
    // at 429, 369.
    gui_rect place(view.width - 1 - (w + margin), view.height - 1 - (h + margin), w, h);
    gui_rect shown = place.intersection(target);
    if (!shown.size().is_positive())
        return;
    // The source rectangle is the shown part relative to the image's own corner, so only the piece
    // inside the target is drawn.
    painter.draw_image(shown, gui_rect(shown.x - place.x, shown.y - place.y, shown.width, shown.height), *image);
}

void gui_graphic_listbox::layout_content(gui_size view, int32_t textHeight, int32_t x, int32_t y)
{
    m_textHeight = textHeight;
    m_rowHeight = std::max(m_config.expander_size.height, textHeight);
    m_headingHeight = m_rowHeight + m_config.padding.height;
    // The passes walk m_order, so it must match the items before the first one runs.
    rebuild();
    Pass pass { view, {}, INT32_MAX, 0 };
    gui_scrollbar* horizontal = get_horizontal_bar();
    gui_scrollbar* vertical = get_vertical_bar();
    // New ranges can move a scrollbar only once: the content's extent does not depend on the offsets.
    for (int attempt = 0; attempt < 4; ++attempt) {
        run_pass(pass, x, y);
        // Read before the ranges change, since a new range may move the position and that is what
        // calls for another pass.
        int32_t horizontalBefore = horizontal ? horizontal->get_position() : 0;
        int32_t verticalBefore = vertical ? vertical->get_position() : 0;
        bool rearrange = false;
        if (vertical) {
            // The pen started at y, so the difference is the content's height whatever the offset:
            // from -40 to 360 makes 400.
            vertical->set_range(0, pass.pen.y - y);
            // A bar only where there is something to scroll.
            bool shown = get_show_vertical_bar();
            if (shown != (view.height < pass.pen.y - y)) {
                set_show_vertical_bar(!shown);
                vertical->show(!shown);
                rearrange = true;
            }
        }
        if (horizontal) {
            horizontal->set_range(0, pass.widestWidth - view.width);
            bool shown = get_show_horizontal_bar();
            if (shown != (view.width < pass.widestWidth)) {
                set_show_horizontal_bar(!shown);
                horizontal->show(!shown);
                rearrange = true;
            }
        }
        if (rearrange) {
            gui_size_event resized;
            resized.sender = this;
            resized.size = get_size();
            gui_object::raise_event(resized, gui_slot::on_size);
        }
        int32_t horizontalAfter = horizontal ? horizontal->get_position() : 0;
        int32_t verticalAfter = vertical ? vertical->get_position() : 0;
        if (horizontalAfter == horizontalBefore && verticalAfter == verticalBefore) {
            // Without a laid-out item there is no smallest height; a row stands in for it.
            int32_t smallest = pass.smallestHeight == INT32_MAX ? m_rowHeight : pass.smallestHeight;
            if (vertical) {
                // One line step is the wheel's line count times the smallest item height, for
                // instance 3 * 18 = 54; the 64-bit product is capped before it is narrowed.
                int64_t line = int64_t(gui_app::get_wheel_lines()) * smallest;
                vertical->set_steps(int32_t(std::min<int64_t>(line, INT32_MAX)), view.height);
            }
            return;
        }
        // A scrollbar position is the negative of the drawing offset: position 100 starts the next
        // pass at -100. During a paint that pass draws again over the previous one.
        x = horizontal ? -horizontalAfter : 0;
        y = vertical ? -verticalAfter : 0;
    }
}

void gui_graphic_listbox::draw_content(gui_paint_event& event, int32_t x, int32_t y)
{
    gui_painter painter(event);
    m_painter = &painter;
    m_update = event.update_area;
    layout_content(view_size(), painter.measure_text(" ", 0).height, x, y);
    // The painter is local to this call, so the pointer must not outlive it; null also returns
    // layout_content to placing without drawing.
    m_painter = nullptr;
    if (m_clearPending || !m_pendingItems.empty()) {
        // The clear comes before the waiting items are appended, so those survive it. The order is
        // emptied too, as its indices would point past the end of the list.
        if (m_clearPending) {
            m_items.clear();
            m_order.clear();
        }
        for (gui_graphic_listbox_item& item : m_pendingItems)
            m_items.push_back(std::move(item));
        m_pendingItems.clear();
        m_clearPending = false;
        // The appended items are not in m_order yet, so the order has to be built anew before the
        // next layout.
        m_needsRebuild = true;
        refresh_all();
    }
}

} // namespace Toolkit
