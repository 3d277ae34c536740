// The notebook: tabs, selection, removal, the strip's layout and overflow, and the page shown in the pane.
#include "Toolkit/Notebook.h"

#include "Toolkit/App.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Image.h"
#include "Toolkit/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Toolkit {

namespace {

// Passes clicks, size changes and wheel turns on to the notebook. The handler has no state of its
// own: the notebook travels as the data pointer of the connection, so that pointer must be the
// gui_notebook itself for the cast in Of to hold.
class gui_notebook_handler : public gui_event_handler {
public:
    static gui_notebook& Of(void* data) { return *static_cast<gui_notebook*>(data); }

    void on_click(gui_mouse_event& event, void* data) override { Of(data).handle_click(event); }
    void on_size(gui_size_event&, void* data) override { Of(data).layout_page(); }
    void on_wheel(gui_wheel_event& event, void* data) override { Of(data).handle_wheel(event); }
};

// Lays the page out once the paint that placed the page area is over, then leaves the idle event.
class gui_notebook_idle_handler : public gui_event_handler {
public:
    void on_idle(gui_event&, void* data) override
    {
        // Disconnecting first makes this run once per connection; draw_content connects it again
        // with each paint that has tabs. The handler and data pair must match the one given to
        // connect.
        gui_app::instance().disconnect(this, data);
        static_cast<gui_notebook*>(data)->layout_page();
    }
};

// One instance of each serves all notebooks, told apart by the data pointer.
gui_notebook_handler g_notebookHandler;
gui_notebook_idle_handler g_notebookIdleHandler;

// Keeps only the part along the strip's axis, so one offset calculation serves horizontal and
// vertical strips: (5, 5) becomes (5, 0) or (0, 5).
gui_size NotebookComponent(gui_size size, bool alongX)
{
    return alongX ? gui_size(size.width, 0) : gui_size(0, size.height);
}

gui_point NotebookOffset(gui_point point, gui_size by)
{
    return gui_point(point.x + by.width, point.y + by.height);
}

// A raised frame: light on the left and top, dark on the right and bottom, on the rectangle's own pixels.
void DrawNotebookEdges(gui_painter& painter, const gui_rect& rect, gui_color light, gui_color dark)
{
    if (!rect.size().is_positive())
        return;
    // The last pixel inside the rectangle: x 10 and width 5 give 14, not 15, so the frame does not
    // spill over its neighbour.
    const int32_t right = rect.x + rect.width - 1;
    const int32_t bottom = rect.y + rect.height - 1;
    painter.draw_line({ rect.x, bottom }, { rect.x, rect.y }, { light, light, false, 1 });
    painter.draw_line({ rect.x, rect.y }, { right, rect.y }, { light, light, false, 1 });
    painter.draw_line({ right, rect.y }, { right, bottom }, { dark, dark, false, 1 });
    painter.draw_line({ right, bottom }, { rect.x, bottom }, { dark, dark, false, 1 });
}

void FillNotebookArea(gui_painter& painter, const gui_rect& rect, gui_color color)
{
    if (rect.size().is_positive())
        painter.draw_rectangle(rect, { color, color, true, 1 });
}

} // namespace

gui_notebook::gui_notebook(const gui_notebook_config& config, int32_t side, int32_t options)
    : gui_scroll_sizer(0x80000000u)
    , m_config(config)
    , m_side(side)
    , m_options(options)
{
    gui_scroll_sizer::connect(&g_notebookHandler, this, false, false);
}

// A pending idle layout must not reach a notebook that is gone.
gui_notebook::~gui_notebook()
{
    gui_app::instance().disconnect(&g_notebookIdleHandler, this);
}

gui_size gui_notebook::get_natural_size()
{
    // The largest page plus padding on both sides, then the strip's thickness. Pages of 200x100
    // and 150x120 with padding 4x2 give 208x124, and 20 high tabs on top make it 208x144. The
    // thickness comes from the last layout_tabs, so it is only as recent as the last paint.
    gui_size size(0, 0);
    for (const gui_notebook_tab& tab : m_tabs) {
        if (tab.page)
            size = size.max(tab.page->get_best_size() + m_config.tab_padding * 2);
    }
    if (is_horizontal())
        size.height += m_largestTab.height;
    else
        size.width += m_largestTab.width;
    return size;
}

void gui_notebook::set_focus()
{
    if (gui_canvas* canvas = get_canvas())
        canvas->set_focus();
}

bool gui_notebook::has_focus() const
{
    const gui_canvas* canvas = get_canvas();
    return canvas && canvas->has_focus();
}

void gui_notebook::raise_on_canvas(gui_event& event, gui_slot slot)
{
    // Handlers see the canvas as the sender, although the event is raised on the notebook.
    event.sender = get_canvas();
    gui_object::raise_event(event, slot);
}

// ---- Tabs and selection ---------------------------------------------------------------------------------------------

void gui_notebook::add_page(gui_widget* page, const std::string& text, gui_image* icon, bool closeButton)
{
    // Hidden before it becomes a child, so that it does not appear over the current page;
    // select_page shows it when its turn comes.
    if (page)
        page->show(false);
    gui_notebook_tab tab;
    tab.page = page;
    tab.text = text;
    tab.icon = icon;
    tab.close_button = closeButton;
    if (icon) {
        tab.icon_size = icon->get_size();
        // Every tab reserves room for the largest icon, even a tab without one, so that the texts
        // line up in the same place.
        m_largestIcon = m_largestIcon.max(tab.icon_size);
    }
    m_tabs.push_back(std::move(tab));
    if (page)
        add_child(page, 0, 0, false);
    // The first tab is selected at once, which also raises on_select. Later tabs only need a
    // repaint.
    if (m_selected < 0)
        select_page(0);
    else
        refresh();
}

// Clears the pointer in the tab before the base lets go of the widget, so that no tab refers to a
// page that has left. The tab itself stays, and layout_page copes with tabs that have no page.
void gui_notebook::remove_child(gui_widget* child)
{
    for (gui_notebook_tab& tab : m_tabs) {
        if (tab.page == child)
            tab.page = nullptr;
    }
    gui_scroll_sizer::remove_child(child);
}

void gui_notebook::remove_page(int32_t index)
{
    if (index < 0 || index >= get_count()) {
        gui_app::report_error("");
        return;
    }
    // The pointer is copied because remove_child clears the one in the tab.
    if (gui_widget* page = m_tabs[index].page)
        remove_child(page);
    m_tabs.erase(m_tabs.begin() + index);
    if (m_tabs.empty()) {
        // Back to the state in which add_page selects the next tab added. No on_select is raised
        // here.
        m_selected = -1;
        refresh();
        return;
    }
    int32_t selected = m_selected;
    if (index == selected && selected < get_count()) {
        // The following tab has moved into the same index, and select_page would return early on
        // an equal index. With A, B, C and B selected, removing B puts C at 1; resetting to -1
        // lets select_page(1) show it.
        m_selected = -1;
        select_page(selected);
    } else if (selected >= index) {
        // Two cases end here. With A, B, C and C selected, removing A moves C from 2 to 1, so the
        // same tab stays selected under its new index. Removing C itself, the last tab, selects B
        // at 1. Both raise on_select.
        select_page(selected - 1);
    } else {
        refresh();
    }
}

// Selecting the current tab again does nothing and raises no event. Otherwise the strip is
// scrolled to the tab, the pages are switched and on_select is raised, in that order.
void gui_notebook::select_page(int32_t index)
{
    if (index == m_selected)
        return;
    if (index < 0 || index >= get_count()) {
        gui_app::report_error("");
        return;
    }
    m_selected = index;
    const gui_rect& tab = m_tabs[index].tab_area;
    // Only an overflowing strip can hide a tab. The areas compared are those of the last layout.
    if (m_maxOffset > 0 && !(m_stripArea.contains(tab.top_left()) && m_stripArea.contains(tab.bottom_right()))) {
        bool alongX = is_horizontal();
        int32_t tabEnd = alongX ? tab.right() : tab.bottom();
        int32_t tabStart = alongX ? tab.x : tab.y;
        int32_t stripEnd = alongX ? m_stripArea.right() : m_stripArea.bottom();
        int32_t stripStart = alongX ? m_stripArea.x : m_stripArea.y;
        int32_t half = (alongX ? m_largestTab.width : m_largestTab.height) / 2;
        // Scrolls from the nearer end and half a largest tab further, so that part of the
        // neighbour shows too. With the strip at 20 to 220, a tab at 200 to 260 and a largest
        // width of 60, the ends are 40 apart and the starts 180, so the offset grows by 260 + 30 -
        // 220 = 70 and the tab ends at 190, unless scroll_tabs reaches its limit.
        if (std::abs(tabEnd - stripEnd) < std::abs(tabStart - stripStart))
            scroll_tabs(tabEnd + half - stripEnd);
        else
            scroll_tabs(tabStart - stripStart - half);
    }
    refresh();
    // The page gets its place before it is shown. A result of -1 matches no index and hides every
    // page.
    int32_t shown = layout_page();
    for (int32_t i = 0; i < get_count(); ++i) {
        if (gui_widget* page = m_tabs[i].page)
            page->show(i == shown);
    }
    // Raised last, so that handlers find the new selection and page already in place.
    gui_event changed;
    raise_on_canvas(changed, gui_slot::on_select);
}

void gui_notebook::select_relative(int32_t delta)
{
    // Stops at the ends instead of wrapping round: with five tabs and 3 selected, a delta of 4
    // selects 4.
    select_page(std::max(std::min(get_count() - 1, m_selected + delta), 0));
}

void gui_notebook::scroll_tabs(int32_t delta)
{
    // A larger offset moves the tabs towards the start of the strip. The range is 0 to
    // m_maxOffset, which is 0 when all tabs fit.
    m_offset = std::max(std::min(m_maxOffset, m_offset + delta), 0);
    refresh();
}

// Indices outside the tabs change nothing rather than reach past them.
void gui_notebook::set_tab_text(int32_t index, const std::string& text)
{
    if (index < 0 || index >= get_count())
        return;
    m_tabs[index].text = text;
    // A size that is not positive makes the next layout_tabs measure the text again. Nothing is
    // repainted here, so the new text appears with the next paint.
    m_tabs[index].text_size = gui_size(-1, -1);
}

void gui_notebook::set_tab_icon(int32_t index, gui_image* icon)
{
    if (index < 0 || index >= get_count())
        return;
    m_tabs[index].icon = icon;
    m_tabs[index].icon_size = icon ? icon->get_size() : gui_size(0, 0);
    // The largest icon only grows; a smaller replacement leaves the reserved room as it was.
    m_largestIcon = m_largestIcon.max(m_tabs[index].icon_size);
}

// Takes over the colours alone. Fonts, padding and sizes keep their values, so the cached text
// sizes remain valid.
void gui_notebook::set_colors(const gui_notebook_config& config)
{
    m_config.background = config.background;
    m_config.text = config.text;
    m_config.selected_text = config.selected_text;
    m_config.arrow = config.arrow;
    m_config.close = config.close;
    m_config.light = config.light;
    m_config.dark = config.dark;
    refresh();
}

// Gives the index of the tab whose page is in the pane, or -1 for none. This can differ from the
// selected tab.
int32_t gui_notebook::layout_page()
{
    if (m_selected < 0 || m_selected >= get_count())
        return -1;
    int32_t shown = m_selected;
    // A tab without a page shows the page of the nearest tab before it: if 3 is selected and 2 and
    // 3 have none, page 1 is shown.
    while (shown >= 0 && !m_tabs[shown].page)
        --shown;
    if (shown < 0)
        return shown;
    gui_widget* page = m_tabs[shown].page;
    gui_rect current(page->get_inner_position(), page->get_current_size());
    // Before the first layout, or on a canvas too small for the margins, there is no usable area
    // and the page stays where it is. Calls from idle and size events do nothing once the page's
    // rectangle matches.
    if (m_pageArea.size().is_positive() && !(current == m_pageArea)) {
        page->set_outer_position(m_pageArea.x, m_pageArea.y);
        page->resize(m_pageArea.width, m_pageArea.height, true);
    }
    return shown;
}

// ---- Layout ---------------------------------------------------------------------------------------------------------

void gui_notebook::layout_tabs(gui_size canvas, const text_measure& measure)
{
    if (m_tabs.empty())
        return;
    const gui_size padding = m_config.tab_padding;
    const bool alongX = is_horizontal();
    m_largestTab = gui_size(0, 0);
    // Starting at -1 counts the tabs as one pixel shorter than their sum, so 100 pixels of tabs
    // still fit in 99 without arrows.
    int32_t stripLength = -1;
    for (gui_notebook_tab& tab : m_tabs) {
        // Measured in the selected font whether or not the tab is selected, so that selecting a
        // tab does not change its size. The result is kept until the text changes.
        if (!tab.text_size.is_positive())
            tab.text_size = measure(tab.text, m_config.selected_font);
        gui_size size = tab.text_size;
        // With text 40x14, largest icon 16x16, close mark 8x8 and padding 4x2, the width is 40 +
        // 20 + 12 + 8 = 80 and the height 16 + 4 = 20.
        if (m_largestIcon.is_positive()) {
            size.width += m_largestIcon.width + padding.width;
            size.height = std::max(size.height, m_largestIcon.height);
        }
        if (tab.close_button) {
            size.width += m_config.close_size.width + padding.width;
            size.height = std::max(size.height, m_config.close_size.height);
        }
        size += padding * 2;
        tab.tab_size = size;
        m_largestTab = m_largestTab.max(size);
        stripLength += alongX ? size.width : size.height;
    }

    const gui_size t = m_largestTab;
    const gui_size c = canvas;
    gui_rect pane;
    gui_point point;
    // On each side the pane overlaps the strip by one pixel, so that tabs and pane share an edge.
    // A 300x200 canvas with 24 high tabs on top gives a strip at y 0 to 24 and a pane at y 23, 177
    // high.
    switch (m_side) {
    case gui_notebook_left:
        m_stripArea = gui_rect(0, 0, t.width, c.height);
        pane = gui_rect(t.width - 1, 0, c.width - t.width + 1, c.height);
        point = gui_point(0, 0);
        break;
    case gui_notebook_right:
        m_stripArea = gui_rect(c.width - t.width, 0, t.width, c.height);
        pane = gui_rect(0, 0, c.width - t.width + 1, c.height);
        point = gui_point(c.width - t.width, 0);
        break;
    case gui_notebook_bottom:
        m_stripArea = gui_rect(0, c.height - t.height, c.width, t.height);
        pane = gui_rect(0, 0, c.width, c.height - t.height + 1);
        point = gui_point(0, c.height - t.height);
        break;
    default:
        m_stripArea = gui_rect(0, 0, c.width, t.height);
        pane = gui_rect(0, t.height - 1, c.width, c.height - t.height + 1);
        point = gui_point(0, 0);
        break;
    }
    m_paneArea = pane;
    const gui_size margin = m_config.page_margin;
    m_pageArea = gui_rect(
        pane.x + margin.width, pane.y + margin.height, pane.width - 2 * margin.width, pane.height - 2 * margin.height);

    const gui_size arrow = m_config.arrow_size;
    const int32_t room = alongX ? c.width : c.height;
    const int32_t arrowLength = alongX ? arrow.width : arrow.height;
    m_firstArrow = m_secondArrow = gui_rect();
    if (room < stripLength) {
        // The arrows take room from the strip, so their lengths add to what must scroll. A strip
        // length of 259 in a room of 200 with arrows of 16 gives 91: at that offset the tabs start
        // at 16 - 91 = -75 and end at 184, where the second arrow begins.
        m_maxOffset = stripLength + 2 * arrowLength - room;
        if (alongX) {
            m_firstArrow = gui_rect(point.x, point.y, arrow.width, t.height - 1);
            m_secondArrow = gui_rect(c.width - arrow.width, point.y, arrow.width, t.height - 1);
            m_stripArea = gui_rect(
                m_stripArea.x + arrow.width, m_stripArea.y, m_stripArea.width - 2 * arrow.width, m_stripArea.height);
        } else {
            m_firstArrow = gui_rect(point.x, point.y, t.width - 1, arrow.height);
            m_secondArrow = gui_rect(point.x, c.height - arrow.height, t.width - 1, arrow.height);
            m_stripArea = gui_rect(
                m_stripArea.x, m_stripArea.y + arrow.height, m_stripArea.width, m_stripArea.height - 2 * arrow.height);
        }
        // The limit may have shrunk since the last layout, because the canvas grew or tabs went.
        m_offset = std::min(m_offset, m_maxOffset);
        point = NotebookOffset(
            point, NotebookComponent(gui_size(arrowLength - m_offset, arrowLength - m_offset), alongX));
    } else {
        m_maxOffset = 0;
        // Everything fits, so an earlier scroll position must not leave tabs pushed out of view.
        m_offset = 0;
    }

    const bool ownSize = (m_options & gui_notebook_own_size) != 0;
    for (gui_notebook_tab& tab : m_tabs) {
        gui_point at = point;
        gui_size size = alongX || ownSize ? tab.tab_size : t;
        // A left strip keeps its own-size tabs against the pane; only the axis across the strip moves.
        if (!alongX && ownSize && m_side == gui_notebook_left)
            at.x += t.width - tab.tab_size.width;
        tab.tab_area = gui_rect(at, size);

        // Follows the same steps as paint_tab: padding, icon room, text, close mark. A change to
        // one must be made in the other, or clicks no longer meet the drawn mark. The y is the
        // middle line of the content.
        gui_point q = NotebookOffset(tab.tab_area.top_left(), padding);
        q.y += std::max(tab.text_size.height, m_largestIcon.height) / 2;
        if (m_largestIcon.is_positive())
            q.x += padding.width + m_largestIcon.width;
        q.x += tab.text_size.width + padding.width;
        if (tab.close_button) {
            gui_rect mark(
                q.x, q.y - m_config.close_size.height / 2, m_config.close_size.width, m_config.close_size.height);
            // Three pixels more on each side make the mark easier to hit: an 8x8 mark takes clicks
            // on 14x14.
            tab.close_area = gui_rect(mark.x - 3, mark.y - 3, mark.width + 6, mark.height + 6);
        } else {
            tab.close_area = gui_rect();
        }
        point = NotebookOffset(point, NotebookComponent(ownSize ? tab.tab_size : t, alongX));
    }
}

void gui_notebook::draw_content(gui_paint_event& event, int32_t x, int32_t y)
{
    gui_painter painter(event);
    gui_canvas* canvas = get_canvas();
    const gui_size size = canvas ? canvas->get_size() : gui_size(0, 0);
    if (m_tabs.empty()) {
        FillNotebookArea(painter, gui_rect(0, 0, size.width, size.height), m_config.background);
        return;
    }
    // The layout is redone with every paint, so the areas that clicks and select_page use are
    // those last drawn.
    layout_tabs(size, [](const std::string& text, gui_font* font) { return gui_painter::measure(font, text, 0); });
    gui_app::instance().connect(&g_notebookIdleHandler, this);
    paint(painter);
}

void gui_notebook::paint(gui_painter& painter)
{
    // The order matters: the tabs go over the pane's edge, and the arrows come last to cover tabs
    // that have scrolled underneath them.
    FillNotebookArea(painter, m_stripArea, m_config.background);
    FillNotebookArea(painter, m_paneArea, m_config.background);
    DrawNotebookEdges(painter, m_paneArea, m_config.light, m_config.dark);
    for (int32_t i = 0; i < get_count(); ++i)
        paint_tab(painter, i);
    if (m_maxOffset > 0) {
        paint_arrow(painter, m_firstArrow, true);
        paint_arrow(painter, m_secondArrow, false);
    }
}

void gui_notebook::paint_tab(gui_painter& painter, int32_t index)
{
    const gui_notebook_tab& tab = m_tabs[index];
    const bool selected = index == m_selected;
    // The tab's frame: raised, in the strip's colour.
    FillNotebookArea(painter, tab.tab_area, m_config.background);
    DrawNotebookEdges(painter, tab.tab_area, m_config.light, m_config.dark);

    gui_canvas* canvas = get_canvas();
    // The text size was measured in the selected font; other tabs use the canvas font within that
    // same area.
    painter.set_font(selected ? m_config.selected_font : (canvas ? canvas->get_font() : nullptr));
    const gui_size padding = m_config.tab_padding;
    gui_point q = NotebookOffset(tab.tab_area.top_left(), padding);
    q.y += std::max(tab.text_size.height, m_largestIcon.height) / 2;
    // Placed by the height of the largest icon, so a smaller one sits at the top left of the
    // reserved room.
    if (tab.icon)
        painter.draw_image(gui_point(q.x, q.y - m_largestIcon.height / 2), *tab.icon);
    if (m_largestIcon.is_positive())
        q.x += padding.width + m_largestIcon.width;
    gui_color color = selected ? m_config.selected_text : m_config.text;
    painter.draw_text(gui_rect(gui_point(q.x, q.y - tab.text_size.height / 2), tab.text_size), tab.text,
        { color, m_config.background, false, 1 }, gui_text_left_top, false);
    q.x += tab.text_size.width + padding.width;
    if (tab.close_button) {
        const gui_size mark = m_config.close_size;
        const int32_t top = q.y - mark.height / 2;
        const gui_draw_style line { m_config.close, m_config.close, false, 1 };
        painter.draw_line({ q.x, top }, { q.x + mark.width - 1, top + mark.height - 1 }, line);
        painter.draw_line({ q.x + mark.width - 1, top }, { q.x, top + mark.height - 1 }, line);
    }
}

void gui_notebook::paint_arrow(gui_painter& painter, const gui_rect& box, bool first)
{
    FillNotebookArea(painter, box, m_config.background);
    DrawNotebookEdges(painter, box, m_config.light, m_config.dark);
    const gui_point c(box.x + box.width / 2, box.y + box.height / 2);
    // The triangle reaches an eighth of the arrow size from the centre each way. For 16x16 and a
    // centre of (100, 10), the left arrow has corners (98, 10), (102, 8) and (102, 12); the sign
    // of tip turns it round.
    const int32_t dx = m_config.arrow_size.width / 8;
    const int32_t dy = m_config.arrow_size.height / 8;
    std::vector<gui_point> corners;
    if (is_horizontal()) {
        // Left in the first box, right in the second.
        const int32_t tip = first ? -dx : dx;
        corners = { { c.x + tip, c.y }, { c.x - tip, c.y - dy }, { c.x - tip, c.y + dy } };
    } else {
        const int32_t tip = first ? -dy : dy;
        corners = { { c.x, c.y + tip }, { c.x - dx, c.y - tip }, { c.x + dx, c.y - tip } };
    }
    painter.draw_polygon(corners, { m_config.arrow, m_config.arrow, true, 1 });
}

// ---- Input ----------------------------------------------------------------------------------------------------------

void gui_notebook::handle_click(const gui_mouse_event& event)
{
    // One click on an arrow scrolls by the largest tab's length along the strip.
    int32_t length = is_horizontal() ? m_largestTab.width : m_largestTab.height;
    // Tested before the tabs, because the areas of scrolled tabs can lie under the arrows and
    // would take the click.
    if (m_maxOffset > 0) {
        if (m_firstArrow.contains(event.position)) {
            m_offset = std::max(std::min(m_maxOffset, m_offset - length), 0);
            refresh();
            return;
        }
        if (m_secondArrow.contains(event.position)) {
            scroll_tabs(length);
            return;
        }
    }
    for (int32_t i = 0; i < get_count(); ++i) {
        gui_notebook_tab& tab = m_tabs[i];
        // Tested before selection, since the close area lies within the tab. Any button closes on
        // the mark, and button 2 closes anywhere on a tab that has a close button.
        if (tab.close_button
            && (tab.close_area.contains(event.position)
                || (event.button == 2 && tab.tab_area.contains(event.position)))) {
            // The entry lets go of its page first: a handler may destroy the page's widget.
            if (gui_widget* page = tab.page) {
                page->show(false);
                remove_child(page);
                tab.page = nullptr;
            }
            gui_index_event closing;
            closing.index = i;
            raise_on_canvas(closing, gui_slot::on_tab_close);
            // Handlers may have removed tabs themselves; only a tab that is still there goes.
            if (i < get_count())
                remove_page(i);
            // The loop must end here: tabs have been erased, so the reference and the remaining
            // indices no longer hold.
            return;
        }
        if (tab.tab_area.contains(event.position)) {
            select_page(i);
            return;
        }
    }
}

void gui_notebook::handle_wheel(const gui_wheel_event& event)
{
    if (m_options & gui_notebook_wheel_selects) {
        // Fractions are cut towards zero, so a turn of 0.5 changes nothing. A dy of 1 selects the
        // previous tab and a dy of -1 the next, stopping at the ends.
        select_page(std::max(std::min(get_count() - 1, m_selected + int32_t(std::trunc(event.dx - event.dy))), 0));
        return;
    }
    // One wheel step scrolls by the largest tab's height, on horizontal strips too: a dy of -1
    // with 24 high tabs adds 24 to the offset. When all tabs fit, the limit of 0 holds them in
    // place.
    m_offset = std::max(
        std::min(m_maxOffset, m_offset + int32_t(std::trunc((event.dx - event.dy) * m_largestTab.height))), 0);
    refresh();
}

} // namespace Toolkit
