// Composite drawings of the painter: edges, inscribed ellipses, nine-slice images and wrapped text.
#include "Toolkit/Painter.h"

#include "Toolkit/Image.h"
#include "Toolkit/Widget.h"

namespace Toolkit {

gui_widget* gui_painter::get_widget() const
{
    return dynamic_cast<gui_widget*>(m_event.sender);
}

gui_size gui_painter::get_widget_size() const
{
    gui_widget* widget = get_widget();
    return widget ? widget->get_current_size() : gui_size(0, 0);
}

void gui_painter::use_font(gui_font* font)
{
    if (font != m_font)
        set_font(font);
}

void gui_painter::draw_edges(const gui_rect& rect, gui_color left, gui_color top, gui_color right, gui_color bottom)
{
    gui_point topLeft { rect.x, rect.y };
    gui_point topRight { rect.x + rect.width - 1, rect.y };
    gui_point bottomRight { rect.x + rect.width - 1, rect.y + rect.height - 1 };
    gui_point bottomLeft { rect.x, rect.y + rect.height - 1 };
    auto edge = [this](gui_point from, gui_point to, gui_color color) {
        draw_line(from, to, { color, color, true, 1 });
    };
    edge(bottomLeft, topLeft, left);
    edge(topLeft, topRight, top);
    edge(topRight, bottomRight, right);
    edge(bottomRight, bottomLeft, bottom);
}

void gui_painter::draw_ellipse_in(const gui_rect& rect, gui_draw_style style)
{
    gui_point centre { rect.x + rect.width / 2, rect.y + rect.height / 2 };
    draw_ellipse(centre, rect.width * 0.5, rect.height * 0.5, style);
}

void gui_painter::draw_nine_slice(const gui_rect& destination, const gui_image& image, const gui_rect& insets)
{
    gui_size size = image.get_size();
    int32_t left = insets.x;
    int32_t top = insets.y;
    int32_t right = insets.width;
    int32_t bottom = insets.height;
    int32_t destRight = destination.x + destination.width;
    int32_t destBottom = destination.y + destination.height;
    int32_t middleWidth = size.width - right - left;
    int32_t middleHeight = size.height - bottom - top;
    int32_t stretchWidth = destination.width - right - left;
    int32_t stretchHeight = destination.height - bottom - top;

    draw_image(gui_point { destination.x, destination.y }, { 0, 0, left, top }, image);
    draw_image(gui_point { destRight - right, destination.y }, { size.width - right, 0, right, top }, image);
    draw_image(gui_point { destination.x, destBottom - bottom }, { 0, size.height - bottom, left, bottom }, image);
    draw_image(gui_point { destRight - right, destBottom - bottom },
        { size.width - right, size.height - bottom, right, bottom }, image);

    draw_image({ destination.x + left, destination.y, stretchWidth, top }, { left, 0, middleWidth, top }, image);
    draw_image({ destination.x + left, destBottom - bottom, stretchWidth, bottom },
        { left, size.height - bottom, middleWidth, bottom }, image);
    draw_image({ destination.x, destination.y + top, left, stretchHeight }, { 0, top, left, middleHeight }, image);
    draw_image({ destRight - right, destination.y + top, right, stretchHeight },
        { size.width - right, top, right, middleHeight }, image);
    draw_image({ destination.x + left, destination.y + top, stretchWidth, stretchHeight },
        { left, top, middleWidth, middleHeight }, image);
}

namespace {

// Length in bytes of the UTF-8 character that starts at the byte.
size_t CharLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

} // namespace

// Candidates grow one character at a time, so a multi-byte character is never split.
int32_t gui_painter::wrap_text(const std::string& text, int32_t maximumWidth, std::vector<gui_text_line>& lines)
{
    if (maximumWidth <= 0 || text.size() < 2) {
        gui_size size = measure_text(text, 0);
        lines.push_back({ text, size });
        return size.height;
    }
    int32_t total = 0;
    auto store = [&](std::string line, gui_size size) {
        total += size.height;
        lines.push_back({ std::move(line), size });
    };
    size_t start = 0;
    size_t length = 0; // bytes of the candidate
    std::string previous;
    gui_size previousSize;
    bool haveSpace = false;
    std::string spaceLine;
    gui_size spaceSize;
    size_t spaceLength = 0;
    while (start + length < text.size()) {
        size_t charLength = CharLength(static_cast<unsigned char>(text[start + length]));
        size_t candidateLength = std::min(length + charLength, text.size() - start);
        std::string candidate = text.substr(start, candidateLength);
        char last = text[start + candidateLength - 1];
        if (last == '\n') {
            store(previous, previousSize);
            start += candidateLength;
            length = 0;
            previous.clear();
            previousSize = {};
            haveSpace = false;
            continue;
        }
        gui_size size = measure_text(candidate, 0);
        if (size.width < maximumWidth) {
            if (last == ' ') {
                haveSpace = true;
                spaceLine = candidate;
                spaceSize = size;
                spaceLength = candidateLength;
            }
            previous = std::move(candidate);
            previousSize = size;
            length = candidateLength;
            continue;
        }
        if (last != ' ' && haveSpace) {
            store(spaceLine, spaceSize);
            start += spaceLength;
            length = candidateLength - spaceLength;
            haveSpace = false;
            previous = text.substr(start, length);
            previousSize = measure_text(previous, 0);
            continue;
        }
        haveSpace = false;
        if (length == 0) {
            // A single character wider than the line keeps a line of its own.
            store(candidate, size);
            start += candidateLength;
        } else {
            store(previous, previousSize);
            start += last == ' ' ? candidateLength : length;
        }
        length = 0;
        previous.clear();
        previousSize = {};
    }
    if (start < text.size()) {
        std::string rest = text.substr(start);
        store(rest, measure_text(rest, 0));
    }
    return total;
}

void gui_painter::draw_text_in(
    const gui_rect& rect, const std::string& text, gui_draw_style style, int32_t alignment, bool wrap)
{
    if (alignment == gui_text_left_top) {
        draw_text(rect, text, style, alignment, wrap);
        return;
    }
    std::vector<gui_text_line> lines;
    int32_t total = wrap_text(text, wrap ? rect.width : 0, lines);
    int32_t y = 0;
    if (alignment & gui_text_centre_y)
        y = (rect.height - total) / 2;
    else if (alignment & gui_text_bottom)
        y = rect.height - total;
    for (const gui_text_line& line : lines) {
        int32_t x = 0;
        if (alignment & gui_text_centre_x)
            x = (rect.width - line.size.width) / 2;
        else if (alignment & gui_text_right)
            x = rect.width - line.size.width;
        draw_text({ rect.x + x, rect.y + y, rect.width, rect.height }, line.text, style, gui_text_left_top, false);
        y += line.size.height;
    }
}

} // namespace Toolkit
