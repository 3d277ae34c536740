// The painter over Cairo and Pango. Shapes are drawn without anti-aliasing and on pixel centres, so that
// their pixels are those of the system's own painter.
#include "Toolkit/Painter.h"

#include "Toolkit/Font.h"
#include "Toolkit/FontInternal.h"
#include "Toolkit/Gtk/GtkSurface.h"
#include "Toolkit/Image.h"
#include "Toolkit/Widget.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace Toolkit {

namespace {

// Cairo takes channels from 0 to 1, so 255 becomes 1.0. The call also replaces whatever source was
// set before, which is why each fill and stroke sets its colour right before it.
void SetColor(cairo_t* cr, gui_color color)
{
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
}

// Fills the current path with the fill colour when filled, then strokes it with the line.
void FillAndStroke(cairo_t* cr, const gui_draw_style& style)
{
    if (style.filled) {
        SetColor(cr, style.fill);
        // The preserving fill keeps the path for the stroke below; a plain cairo_fill would clear
        // it.
        cairo_fill_preserve(cr);
    }
    // A width of 0 means no outline, so a filled style with that width gives the bare area.
    if (style.width > 0) {
        SetColor(cr, style.line);
        cairo_set_line_width(cr, style.width);
        cairo_stroke(cr);
    }
    // Without a stroke the path is still there and would become part of the next shape.
    cairo_new_path(cr);
}

// An ellipse inside the box (left, top) to (right, bottom), right and bottom outside it.
void EllipsePath(cairo_t* cr, double left, double top, double right, double bottom)
{
    // The outline runs through pixel centres, so the span is one less than the box. A box from 0
    // to 11 gives a radius of 5 around 5.5, reaching from 0.5 to 10.5, the centres of pixels 0 and
    // 10.
    double rx = (right - left - 1) / 2.0;
    double ry = (bottom - top - 1) / 2.0;
    // A box one pixel wide or high has a zero radius. Scaling by zero would put the Cairo context
    // into an error state that stops all later drawing, so a flat rectangle stands in.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, left + 0.5, top + 0.5, std::max(rx * 2, 0.0), std::max(ry * 2, 0.0));
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, left + 0.5 + rx, top + 0.5 + ry);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The scale is undone before the caller strokes. The path keeps its shape, while the pen stays
    // equally wide all round.
    cairo_restore(cr);
}

PangoLayout* MakeLayout(cairo_t* cr, const PangoFontDescription* font, const std::string& text)
{
    // The caller owns the new layout and releases it with g_object_unref. The text length is given
    // in bytes, not characters.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    return layout;
}

gui_size LayoutSize(PangoLayout* layout)
{
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    return { width, height };
}

cairo_t* MeasuringContext()
{
    // Measuring draws nothing, so a single pixel is enough. The context is made at the first call
    // and kept for the life of the process.
    static cairo_t* cr = cairo_create(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    return cr;
}

} // namespace

gui_painter::gui_painter(gui_paint_event& event)
    : m_context(event.device_context)
    , m_event(event)
{
    // A painter without a context can still measure text; the drawing methods return early.
    if (!m_context)
        return;
    auto* cr = static_cast<cairo_t*>(m_context);
    // Pairs with the cairo_restore in the destructor, which takes back the anti-aliasing and
    // whatever else is changed in between. Two painters on one context must therefore end in the
    // reverse order of their making.
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (auto* widget = dynamic_cast<gui_widget*>(event.sender))
        m_font = widget->get_font();
}

gui_painter::~gui_painter()
{
    if (m_context)
        cairo_restore(static_cast<cairo_t*>(m_context));
    // Done with or without a context, since measure_text may have made a font description either
    // way.
    release_text_font();
}

void gui_painter::set_font(gui_font* font)
{
    m_font = font;
    // The cached description belongs to the old font. Dropping it makes text_font build a new one
    // at the next use.
    release_text_font();
}

void* gui_painter::text_font()
{
    // Made from the font's fields, never borrowed: the font or its back-end may drop their own objects meanwhile.
    if (!m_textFont)
        m_textFont = gui_make_pango_font(m_font);
    return m_textFont;
}

void gui_painter::release_text_font()
{
    if (m_textFont)
        pango_font_description_free(static_cast<PangoFontDescription*>(m_textFont));
    // The null tells text_font to build again and makes a second release harmless.
    m_textFont = nullptr;
}

void gui_painter::fill_rect(gui_color color)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    auto* widget = dynamic_cast<gui_widget*>(m_event.sender);
    if (!cr || !widget)
        return;
    gui_size size = widget->get_size();
    SetColor(cr, color);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
}

void gui_painter::draw_point(gui_point point, gui_draw_style style)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr)
        return;
    SetColor(cr, style.line);
    // A whole-number square covers exactly one pixel, so the half-pixel shift of the stroked
    // shapes is not wanted here.
    cairo_rectangle(cr, point.x, point.y, 1, 1);
    cairo_fill(cr);
}

void gui_painter::draw_line(gui_point from, gui_point to, gui_draw_style style)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr)
        return;
    // Square caps of a one-pixel pen cover both end points; wider pens end round.
    cairo_set_line_cap(cr, style.width <= 1 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
    // The half pixel puts the line on pixel centres. From (2,3) to (6,3) it runs from 2.5 to 6.5,
    // and the square caps add half a pixel at both ends, so pixels 2 to 6 are covered.
    cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr, to.x + 0.5, to.y + 0.5);
    style.filled = false;
    // A line always shows: width 0 is raised to 1 here, whereas the closed shapes take it as no
    // outline.
    style.width = std::max(style.width, 1);
    FillAndStroke(cr, style);
    // Butt is Cairo's default cap. The cap would otherwise stay set on the context for later
    // strokes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    draw_point(to, style);
}

void gui_painter::draw_polygon(const std::vector<gui_point>& points, gui_draw_style style)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr || points.empty())
        return;
    // With no current point yet, the first cairo_line_to acts as a move, so the loop needs no
    // special first step.
    for (const gui_point& point : points)
        cairo_line_to(cr, point.x + 0.5, point.y + 0.5);
    cairo_close_path(cr);
    FillAndStroke(cr, style);
}

void gui_painter::draw_rectangle(const gui_rect& rect, gui_draw_style style)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr || rect.width <= 0 || rect.height <= 0)
        return;
    // The area is filled on whole pixels and the outline drawn on centres, so they need separate
    // paths. A rectangle at 10, 5 wide, fills columns 10 to 14, and its outline runs from 10.5 to
    // 14.5, on the outermost of them.
    if (style.filled) {
        SetColor(cr, style.fill);
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        cairo_fill(cr);
    }
    // Cleared so that FillAndStroke does not fill the smaller outline path as well.
    style.filled = false;
    cairo_rectangle(cr, rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1);
    FillAndStroke(cr, style);
}

void gui_painter::draw_round_rect(const gui_rect& rect, int32_t corner, gui_draw_style style)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr || rect.width <= 0 || rect.height <= 0)
        return;
    // corner is the diameter of the rounding, so 8 gives a radius of 4. It is limited by the
    // sides: in a rectangle 6 wide the radius is at most 2.5, and the arcs cannot overlap.
    double r = std::min({ corner / 2.0, (rect.width - 1) / 2.0, (rect.height - 1) / 2.0 });
    if (r <= 0) {
        draw_rectangle(rect, style);
        return;
    }
    double left = rect.x + 0.5;
    double top = rect.y + 0.5;
    double right = rect.x + rect.width - 0.5;
    double bottom = rect.y + rect.height - 0.5;
    cairo_new_sub_path(cr);
    // The arcs go clockwise on the screen from the top right corner. Cairo joins each arc to the
    // end of the one before with a straight line, which draws three sides; closing the path draws
    // the top.
    cairo_arc(cr, right - r, top + r, r, -M_PI / 2, 0);
    cairo_arc(cr, right - r, bottom - r, r, 0, M_PI / 2);
    cairo_arc(cr, left + r, bottom - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    FillAndStroke(cr, style);
}

void gui_painter::draw_circle(gui_point centre, double radius, gui_draw_style style)
{
    draw_ellipse(centre, radius, radius, style);
}

void gui_painter::draw_ellipse(gui_point centre, double rx, double ry, gui_draw_style style)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr)
        return;
    // Fractions are cut off, so 4.9 counts as 4. As right and bottom lie outside the box, a radius
    // of 4 covers the pixels from centre.x - 4 to centre.x + 3.
    auto irx = int32_t(rx);
    auto iry = int32_t(ry);
    EllipsePath(cr, centre.x - irx, centre.y - iry, centre.x + irx, centre.y + iry);
    FillAndStroke(cr, style);
}

void gui_painter::draw_arc(gui_point centre, double radius, double start, double sweep, gui_draw_style style)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr)
        return;
    auto r = double(int32_t(radius));
    // Screen y grows downwards, so counter-clockwise on the screen is a negative angle here.
    double from = -start * M_PI / 180.0;
    double to = -(start + sweep) * M_PI / 180.0;
    cairo_new_sub_path(cr);
    cairo_set_line_cap(cr, style.width <= 1 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
    // The sign of the sweep picks the direction. Start 0 and sweep 90 go from three o'clock up to
    // twelve; the other Cairo function would take the remaining 270 degrees the long way round.
    if (sweep >= 0)
        cairo_arc_negative(cr, centre.x + 0.5, centre.y + 0.5, r, from, to);
    else
        cairo_arc(cr, centre.x + 0.5, centre.y + 0.5, r, from, to);
    // An arc is an open line and is not filled. Unlike in draw_line, width 0 draws nothing.
    style.filled = false;
    FillAndStroke(cr, style);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void gui_painter::draw_image(const gui_rect& destination, const gui_rect& source, const gui_image& image)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    // Empty rectangles are turned away here because the scale below divides by the source's size
    // and must not be zero.
    if (!cr || source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0)
        return;
    cairo_surface_t* surface = gui_gtk_make_surface(image);
    if (!surface)
        return;
    cairo_save(cr);
    // The clip is set before the transformation, in the painter's coordinates. It keeps parts of
    // the image outside the source rectangle from showing around the destination.
    cairo_rectangle(cr, destination.x, destination.y, destination.width, destination.height);
    cairo_clip(cr);
    cairo_translate(cr, destination.x, destination.y);
    cairo_scale(cr, double(destination.width) / source.width, double(destination.height) / source.height);
    // The shift is in source pixels, since the scale is already in force. With a 16 by 16 source
    // at (32,0) and a 32 by 32 destination, image pixel (32,0) lands on the destination's corner
    // and covers 2 by 2 pixels.
    cairo_set_source_surface(cr, surface, -source.x, -source.y);
    // The filter belongs to the pattern that cairo_set_source_surface has just installed, so it
    // has to be set after that call. Nearest keeps enlarged pixels sharp.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void gui_painter::draw_image(gui_point destination, const gui_rect& source, const gui_image& image)
{
    draw_image({ destination.x, destination.y, source.width, source.height }, source, image);
}

void gui_painter::draw_image(gui_point destination, const gui_image& image)
{
    gui_size size = image.get_size();
    draw_image({ destination.x, destination.y, size.width, size.height }, { 0, 0, size.width, size.height }, image);
}

void gui_painter::blit(const gui_rect& destination, const gui_rect& source)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr || source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0)
        return;
    // A copy first, since source and destination may overlap.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, source.width, source.height);
    cairo_t* copier = cairo_create(copy);
    cairo_set_source_surface(copier, cairo_get_target(cr), -source.x, -source.y);
    // The source operator takes the pixels over with their alpha instead of blending them.
    cairo_set_operator(copier, CAIRO_OPERATOR_SOURCE);
    cairo_paint(copier);
    cairo_destroy(copier);
    cairo_save(cr);
    cairo_rectangle(cr, destination.x, destination.y, destination.width, destination.height);
    cairo_clip(cr);
    cairo_translate(cr, destination.x, destination.y);
    cairo_scale(cr, double(destination.width) / source.width, double(destination.height) / source.height);
    cairo_set_source_surface(cr, copy, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    // The restore has already dropped the context's hold on the copy, so this releases the last
    // reference.
    cairo_surface_destroy(copy);
}

void gui_painter::blit(gui_point destination, const gui_rect& source)
{
    blit({ destination.x, destination.y, source.width, source.height }, source);
}

void gui_painter::draw_text(const gui_rect& rect, const std::string& text, gui_draw_style style, int32_t alignment,
    bool wrap, int32_t underlined)
{
    auto* cr = static_cast<cairo_t*>(m_context);
    if (!cr || text.empty() || rect.width <= 0)
        return;
    PangoLayout* layout = MakeLayout(cr, static_cast<PangoFontDescription*>(text_font()), text);
    // underlined is a byte position in the text, as mnemonic_text returns it; -1 means no
    // underline.
    if (underlined >= 0 && size_t(underlined) < text.size()) {
        // Pango's ranges are in bytes with the end excluded, so the whole UTF-8 character must be
        // spanned: a two-byte character at 3 gives 3 to 5. The minimum below holds back a sequence
        // cut short by the end of the text.
        const size_t end = size_t(g_utf8_next_char(text.c_str() + underlined) - text.c_str());
        PangoAttrList* attributes = pango_attr_list_new();
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = guint(underlined);
        underline->end_index = guint(std::min(end, text.size()));
        pango_attr_list_insert(attributes, underline);
        pango_layout_set_attributes(layout, attributes);
        // The layout holds its own reference to the list, and the list took over the attribute
        // when it was inserted.
        pango_attr_list_unref(attributes);
    }
    // Pango needs the width for the alignment as well as for wrapping and the ellipsis.
    pango_layout_set_width(layout, rect.width * PANGO_SCALE);
    if (wrap) {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        // Each line of its own, cut with an ellipsis where it does not fit.
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    if (alignment != gui_text_left_top) {
        if (alignment & gui_text_centre_x)
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        else if (alignment & gui_text_right)
            pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    }
    // Measured after width, wrapping and ellipsis are set, because they decide the number of
    // lines. Text 16 high in a rectangle of 30 is centred 7 down; in one of 10 the offset is -3
    // and the clip cuts it at top and bottom.
    gui_size size = LayoutSize(layout);
    int32_t offset = 0;
    if (alignment != gui_text_left_top) {
        if (alignment & gui_text_centre_y)
            offset = (rect.height - size.height) / 2;
        else if (alignment & gui_text_bottom)
            offset = rect.height - size.height;
    }
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    if (style.filled) {
        // The opaque background covers the text's own lines, as the system's text drawing does.
        SetColor(cr, style.fill);
        PangoLayoutIter* lines = pango_layout_get_iter(layout);
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(lines, nullptr, &logical);
            // Line extents come in Pango units relative to the layout. Passing them as the first
            // argument rounds outwards, so the background does not fall short of the line.
            pango_extents_to_pixels(&logical, nullptr);
            cairo_rectangle(cr, rect.x + logical.x, rect.y + offset + logical.y, logical.width, logical.height);
        } while (pango_layout_iter_next_line(lines));
        pango_layout_iter_free(lines);
        cairo_fill(cr);
    }
    SetColor(cr, style.line);
    // Just the vertical offset is added; the horizontal alignment already happens inside the
    // layout's width.
    cairo_move_to(cr, rect.x, rect.y + offset);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

void gui_painter::draw_text_in_rect(const gui_rect& rect, const std::string& text, gui_draw_style style, bool wrap)
{
    draw_text(rect, text, style, gui_text_left_top, wrap);
}

std::string gui_painter::mnemonic_text(const std::string& text, int32_t& underlined, char32_t& key)
{
    // Both results are set at the start, so a text without a usable marker gives -1 and 0. "Save
    // _As" gives "Save As", 5 and A; "a__b" gives "a_b" with no mnemonic.
    underlined = -1;
    key = 0;
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '_') {
            shown += text[at];
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '_') {
            shown += '_';
            ++at;
            continue;
        }
        // The first marker that stands before a character names the mnemonic; later ones are only left out.
        if (underlined < 0 && at + 1 < text.size()) {
            const gunichar character = g_utf8_get_char_validated(text.c_str() + at + 1, gssize(text.size() - at - 1));
            // The two values are GLib's answers for an invalid and an incomplete sequence. Such a
            // marker is dropped and a later one can still name the mnemonic.
            if (character != gunichar(-1) && character != gunichar(-2)) {
                // The position counts in the shown text, not in the input: in "a__b_c" the c
                // stands at 5, but in "a_b_c" without its markers, shown as "a_bc", it stands at
                // 3.
                underlined = int32_t(shown.size());
                key = char32_t(character);
            }
        }
    }
    return shown;
}

gui_size gui_painter::measure_text(const std::string& text, int32_t width)
{
    // During a paint the text is measured on the context it will be drawn on; otherwise the shared
    // measuring context serves.
    auto* cr = m_context ? static_cast<cairo_t*>(m_context) : MeasuringContext();
    PangoLayout* layout = MakeLayout(cr, static_cast<PangoFontDescription*>(text_font()), text);
    // A width of 0 or less means no wrapping, and lines break just where the text itself breaks
    // them.
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    gui_size size = LayoutSize(layout);
    g_object_unref(layout);
    return size;
}

gui_size gui_painter::measure(gui_font* font, const std::string& text, int32_t width)
{
    PangoFontDescription* description = gui_make_pango_font(font);
    // An empty text is measured as one space, so the answer has a width too; measure_text passes
    // an empty text on as it is.
    PangoLayout* layout = MakeLayout(MeasuringContext(), description, text.empty() ? std::string(" ") : text);
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    gui_size size = LayoutSize(layout);
    g_object_unref(layout);
    pango_font_description_free(description);
    return size;
}

int32_t gui_painter::widest(gui_font* font, int32_t count, const std::function<std::string(int32_t)>& text)
{
    PangoFontDescription* description = gui_make_pango_font(font);
    // One layout and one font description serve all the texts, and the loop changes just the text.
    PangoLayout* layout = MakeLayout(MeasuringContext(), description, std::string());
    int32_t widest = 0;
    for (int32_t index = 0; index < count; ++index) {
        const std::string shown = text(index);
        // The reference keeps the chosen string alive until the end of this pass, long enough for
        // Pango to read its bytes.
        const std::string& measured = shown.empty() ? std::string(" ") : shown;
        pango_layout_set_text(layout, measured.data(), int(measured.size()));
        // Starting from 0, a count of 0 gives 0, while an empty text still counts as wide as a
        // space.
        widest = std::max(widest, LayoutSize(layout).width);
    }
    g_object_unref(layout);
    pango_font_description_free(description);
    return widest;
}

} // namespace Toolkit
