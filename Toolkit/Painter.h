// Drawing for paint handlers: shapes, images and text on the sender's surface, with the system's pixel rules
// (a line includes both end points, a rectangle's right and bottom edges are outside it).
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Event.h"
#include "Toolkit/Rect.h"

#include <functional>
#include <string>
#include <vector>

namespace Toolkit {

class gui_font;
class gui_image;
class gui_widget;

// One line of wrapped text with its measured size.
struct gui_text_line {
    std::string text;
    gui_size size;
};

// Passed by value to every shape and text call. Text uses the line colour, and the fill colour as an
// opaque background when filled.
struct gui_draw_style {
    gui_color line { 0, 0, 0, 255 };
    gui_color fill { 255, 255, 255, 255 };
    bool filled = false;
    int32_t width = 1;
};

// Alignment flags of draw_text; without a horizontal flag text is left-aligned, without a vertical one at the top.
enum gui_text_align : int32_t {
    gui_text_left_top = 9,
    gui_text_centre_x = 2,
    gui_text_right = 4,
    gui_text_centre_y = 16,
    gui_text_bottom = 32,
};

class gui_painter {
public:
    // Draws on the event's device context (a Cairo context); with none every call does nothing.
    explicit gui_painter(gui_paint_event& event);
    ~gui_painter();
    gui_painter(const gui_painter&) = delete;
    gui_painter& operator=(const gui_painter&) = delete;

    // Null: the system's default interface font.
    void set_font(gui_font* font);
    gui_font* get_font() const { return m_font; }

    // The whole outer area of the sender, borders included.
    void fill_rect(gui_color color);
    void draw_point(gui_point point, gui_draw_style style);
    void draw_line(gui_point from, gui_point to, gui_draw_style style);
    void draw_polygon(const std::vector<gui_point>& points, gui_draw_style style);
    void draw_rectangle(const gui_rect& rect, gui_draw_style style);
    void draw_round_rect(const gui_rect& rect, int32_t corner, gui_draw_style style);
    void draw_circle(gui_point centre, double radius, gui_draw_style style);
    void draw_ellipse(gui_point centre, double rx, double ry, gui_draw_style style);
    // Angles in degrees, counter-clockwise on the screen from the positive x axis.
    void draw_arc(gui_point centre, double radius, double start, double sweep, gui_draw_style style);
    // Blends the image over the destination, scaled from the source rectangle.
    void draw_image(const gui_rect& destination, const gui_rect& source, const gui_image& image);
    void draw_image(gui_point destination, const gui_rect& source, const gui_image& image);
    void draw_image(gui_point destination, const gui_image& image);
    // Copies a rectangle of the surface to another place on it, scaled when the sizes differ.
    void blit(const gui_rect& destination, const gui_rect& source);
    void blit(gui_point destination, const gui_rect& source);
    // Lines that do not fit end with an ellipsis; wrapping breaks at spaces, or inside a word too long for a line.
    // underlined: the byte offset in the text of a character to underline (a mnemonic shown), or -1.
    void draw_text(const gui_rect& rect, const std::string& text, gui_draw_style style, int32_t alignment, bool wrap,
        int32_t underlined = -1);
    void draw_text_in_rect(const gui_rect& rect, const std::string& text, gui_draw_style style, bool wrap);
    // Width 0 or less: no wrapping.
    gui_size measure_text(const std::string& text, int32_t width);

    // The Cairo context drawn on, or null.
    void* get_context() const { return m_context; }

    // Composite drawings built on the primitives above.
    gui_paint_event& get_event() const { return m_event; }
    // The widget being painted, or null.
    gui_widget* get_widget() const;
    gui_size get_widget_size() const;
    // Selects the font only when it is not the one selected now.
    void use_font(gui_font* font);
    // Four one-pixel edges of the rectangle, each in its colour, corners inclusive.
    void draw_edges(const gui_rect& rect, gui_color left, gui_color top, gui_color right, gui_color bottom);
    void draw_ellipse_in(const gui_rect& rect, gui_draw_style style);
    // Insets read as left = x, top = y, right = width, bottom = height; corners stay unscaled.
    void draw_nine_slice(const gui_rect& destination, const gui_image& image, const gui_rect& insets);
    // Breaks the text into lines no wider than the width, at spaces where it can; answers the total height.
    int32_t wrap_text(const std::string& text, int32_t maximumWidth, std::vector<gui_text_line>& lines);
    // Alignment 9 leaves the layout to draw_text; else the text is wrapped here (when asked) and each
    // line placed by the flags 0x02, 0x04, 0x10 and 0x20.
    void draw_text_in(
        const gui_rect& rect, const std::string& text, gui_draw_style style, int32_t alignment, bool wrap);

    // Text size in a font (null: the default font) outside painting; an empty text measures as one space.
    static gui_size measure(gui_font* font, const std::string& text, int32_t width);
    // The widest of the texts text(0) to text(count - 1), one line each, in a font (null: the default font); one
    // layout measures them all.
    static int32_t widest(gui_font* font, int32_t count, const std::function<std::string(int32_t)>& text);
    // A caption as it shows: a single '_' marks the next character as the mnemonic and is not shown, "__" shows one
    // '_'. The mnemonic's byte offset in the shown text goes to underlined (-1: none), its character to key (0: none).
    static std::string mnemonic_text(const std::string& text, int32_t& underlined, char32_t& key);

private:
    // The painter's own text font (a PangoFontDescription), made from the current font on first use.
    void* text_font();
    void release_text_font();

    void* m_context = nullptr; // cairo_t
    gui_paint_event& m_event;
    gui_font* m_font = nullptr;
    void* m_textFont = nullptr;
};

} // namespace Toolkit
