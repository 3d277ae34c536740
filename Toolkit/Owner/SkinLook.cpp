// The skin look's pieces. Without images everything is one-pixel lines and fills on the rectangle.
#include "Toolkit/Owner/SkinLook.h"

#include "Toolkit/App.h"
#include "Toolkit/Image.h"
#include "Toolkit/Painter.h"
#include "Toolkit/SystemColor.h"
#include "Toolkit/Widget.h"

#include <algorithm>

namespace Toolkit {

namespace {

constexpr gui_color kBlack { 0, 0, 0, 255 };

gui_draw_style Pen(gui_color color)
{
    return { color, color, false, 1 };
}

// Image slots of check boxes and radio marks: checked first, mixed drawn as unchecked.
size_t MarkSlot(int32_t state, bool checked)
{
    switch (state) {
    case 1:
        return checked ? 1 : 4;
    case 2:
        return checked ? 2 : 5;
    default:
        return checked ? 0 : 3;
    }
}

} // namespace

gui_skin_look::gui_skin_look()
    : m_theme(gui_app::instance().get_theme())
{
}

void gui_skin_look::init(gui_painter* painter, gui_paint_event* event, gui_widget* widget)
{
    m_painter = painter;
    m_event = event;
    m_widget = widget;
    m_style = widget ? widget->get_style() : gui_style();
}

gui_color gui_skin_look::style_color(const char* name, gui_color fallback) const
{
    return gui_style_color(m_style, name, fallback);
}

void gui_skin_look::fill(gui_painter& painter, const gui_rect& rect, gui_color color)
{
    painter.draw_rectangle(rect, { color, color, true, 1 });
}

void gui_skin_look::draw_frame(
    gui_painter& painter, const gui_rect& r, gui_color left, gui_color top, gui_color right, gui_color bottom)
{
    painter.draw_line(r.top_left(), r.bottom_left(), Pen(left));
    painter.draw_line(r.top_left(), r.top_right(), Pen(top));
    painter.draw_line(r.top_right(), r.bottom_right(), Pen(right));
    painter.draw_line(r.bottom_left(), r.bottom_right(), Pen(bottom));
}

void gui_skin_look::draw_nine_part(
    gui_painter& painter, const gui_rect& d, const gui_image& image, const gui_rect& margins)
{
    gui_size size = image.get_size();
    int32_t l = margins.x, t = margins.y, r = margins.width, b = margins.height;
    // Columns and rows as (source start, source length, destination start, destination length).
    const int32_t columns[3][4] = { { 0, l, d.x, l }, { l, size.width - l - r, d.x + l, d.width - l - r },
        { size.width - r, r, d.x + d.width - r, r } };
    const int32_t rows[3][4] = { { 0, t, d.y, t }, { t, size.height - t - b, d.y + t, d.height - t - b },
        { size.height - b, b, d.y + d.height - b, b } };
    for (const auto& row : rows) {
        for (const auto& column : columns)
            painter.draw_image(
                { column[2], row[2], column[3], row[3] }, { column[0], row[0], column[1], row[1] }, image);
    }
}

void gui_skin_look::fill_background(const gui_rect& rect)
{
    if (!m_painter)
        return;
    gui_color color = m_theme.face_color;
    if (m_widget && (m_widget->get_style_flags() & gui_style_background_set)) {
        color = m_widget->get_background_color();
    } else if (m_widget) {
        switch (m_widget->get_kind()) {
        case gui_kind_button:
            color = m_theme.get_button_part(m_widget).background_color;
            break;
        case gui_kind_checkbox:
            color = m_theme.get_check_part(m_widget).background_color;
            break;
        case gui_kind_radiobutton:
            color = m_theme.get_radio_part(m_widget).background_color;
            break;
        default:
            break;
        }
    }
    fill(*m_painter, rect, style_color("background-color", color));
}

void gui_skin_look::draw_button(const gui_rect& r, int32_t state)
{
    if (!m_painter)
        return;
    fill_background(r);
    gui_color dark = style_color("dark-border-color", m_theme.dark_color);
    gui_color light = style_color("light-border-color", m_theme.light_color);
    gui_rect outer { r.x + 1, r.y + 1, r.width - 1, r.height - 1 };
    gui_rect inner { r.x + 1, r.y + 1, r.width - 3, r.height - 3 };
    gui_theme_part part = m_theme.get_button_part(m_widget);
    size_t slot = state >= 4 ? 0 : size_t(std::max(state, 0));
    if (const gui_image* image = part.image(slot)) {
        draw_nine_part(*m_painter, outer, *image, part.margins);
        return;
    }
    // A two-pixel outline drawn as two nested one-pixel ones, so it lies exactly inside outer.
    auto outline2 = [&] {
        m_painter->draw_rectangle(outer, Pen(dark));
        m_painter->draw_rectangle({ outer.x + 1, outer.y + 1, outer.width - 2, outer.height - 2 }, Pen(dark));
    };
    switch (state) {
    case 0:
        outline2();
        break;
    case 1:
        m_painter->draw_rectangle(r, Pen(m_theme.disabled_color));
        break;
    case 2:
        outline2();
        m_painter->draw_line(inner.top_left(), inner.top_right(), Pen(light));
        m_painter->draw_line(inner.top_left(), inner.bottom_left(), Pen(light));
        break;
    case 3:
        draw_frame(*m_painter, r, dark, dark, light, light);
        break;
    default:
        draw_frame(*m_painter, r, light, light, dark, dark);
        break;
    }
}

void gui_skin_look::draw_check(const gui_rect& r, int32_t state, int32_t check)
{
    if (!m_painter)
        return;
    fill_background(r);
    int32_t m = std::min(r.width, r.height) / 4;
    gui_color edge1 = m_theme.dark_color;
    gui_color edge2 = m_theme.dark_color;
    gui_color mark = kBlack;
    gui_color field = m_theme.field_color;
    if (state == 1) {
        edge1 = edge2 = mark = m_theme.disabled_color;
    } else if (state == 2) {
        edge2 = m_theme.light_color;
    } else if (state == 3) {
        field = m_theme.face_color;
        edge2 = m_theme.light_color;
    }
    if (const gui_image* image = m_theme.get_check_part(m_widget).image(MarkSlot(state, check == 1))) {
        m_painter->draw_image(r.position(), *image);
        return;
    }
    fill(*m_painter, r, field);
    draw_frame(*m_painter, r, edge1, edge1, edge2, edge2);
    if (check == 1) {
        m_painter->draw_line({ r.x + r.width - m, r.y + m }, { r.x + m, r.y + r.height - m }, Pen(mark));
        m_painter->draw_line({ r.x + m, r.y + 2 * m }, { r.x + m, r.y + r.height - m }, Pen(mark));
    } else if (check == 2) {
        fill(*m_painter, { r.x + m, r.y + m, r.width - 2 * m, r.height - 2 * m }, mark);
    }
}

void gui_skin_look::draw_radio(const gui_rect& r, int32_t state, bool checked)
{
    if (!m_painter)
        return;
    fill_background(r);
    int32_t radius = std::min(r.width, r.height) / 2;
    auto dot = int32_t(radius * 0.25 + 2.0);
    gui_color field = m_theme.field_color;
    if (m_widget && (m_widget->get_style_flags() & gui_style_foreground_set))
        field = m_widget->get_foreground_color();
    gui_color outline = kBlack;
    gui_color dotColor = kBlack;
    if (state == 1) {
        outline = dotColor = m_theme.disabled_color;
    } else if (state == 2) {
        outline = m_theme.dark_color;
    } else if (state == 3) {
        field = dotColor = m_theme.light_color;
    }
    if (const gui_image* image = m_theme.get_radio_part(m_widget).image(MarkSlot(state, checked))) {
        m_painter->draw_image(r.position(), *image);
        return;
    }
    m_painter->draw_circle(r.centre(), radius, { outline, field, true, 1 });
    if (checked)
        m_painter->draw_circle(r.centre(), radius - dot, { dotColor, dotColor, true, 1 });
}

void gui_skin_look::draw_tab(const gui_rect& rect, int32_t state, int32_t side)
{
    if (!m_painter)
        return;
    gui_color light = m_theme.light_color;
    gui_color dark = m_theme.dark_color;
    bool selected = state == 3;
    gui_rect r = rect;
    if (!selected) {
        switch (side) {
        case 0:
            r.x += 2;
            r.width -= 2;
            break;
        case 1:
            r.y += 2;
            r.height -= 2;
            break;
        case 2:
            r.width -= 2;
            break;
        default:
            r.height -= 2;
            break;
        }
    }
    fill_background(r);
    auto right = [&](gui_color c) { m_painter->draw_line(r.top_right(), r.bottom_right(), Pen(c)); };
    auto bottom = [&](gui_color c) { m_painter->draw_line(r.bottom_left(), r.bottom_right(), Pen(c)); };
    auto left = [&](gui_color c) { m_painter->draw_line(r.top_left(), r.bottom_left(), Pen(c)); };
    auto top = [&](gui_color c) { m_painter->draw_line(r.top_left(), r.top_right(), Pen(c)); };
    // The selected tab leaves out the edge that joins the page.
    switch (side) {
    case 0:
        if (!selected)
            right(light);
        bottom(dark);
        left(light);
        top(light);
        break;
    case 1:
        if (!selected)
            bottom(light);
        right(dark);
        left(light);
        top(light);
        break;
    case 2:
        if (!selected)
            left(dark);
        right(dark);
        bottom(dark);
        top(light);
        break;
    default:
        if (!selected)
            top(dark);
        right(dark);
        bottom(dark);
        left(light);
        break;
    }
}

void gui_skin_look::draw_border(const gui_rect& r)
{
    if (m_painter)
        draw_frame(*m_painter, r, m_theme.light_color, m_theme.light_color, m_theme.dark_color, m_theme.dark_color);
}

void gui_skin_look::fill_selection(const gui_rect& r)
{
    if (m_painter)
        fill(*m_painter, r, gui_color::from_system(gui_system_highlight));
}

gui_size gui_skin_look::get_check_size()
{
    return m_theme.check.min_size;
}

} // namespace Toolkit
