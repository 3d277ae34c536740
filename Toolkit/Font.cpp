// Font description and the hand-over of its native object to the back-end.
#include "Toolkit/Font.h"

#include "Toolkit/Backend.h"
#include "Toolkit/FontInternal.h"

#include <algorithm>
#include <utility>

namespace Toolkit {

gui_font::gui_font(std::string faceName, int32_t size, int32_t style)
    : m_faceName(std::move(faceName))
    , m_size(size)
    , m_style(style)
{
}

gui_font::gui_font(int32_t systemKind)
{
    if (gui_backend* backend = gui_backend::get())
        backend->describe_system_font(systemKind, m_faceName, m_size, m_style);
}

// A copy describes the same font but makes its own native object.
gui_font::gui_font(const gui_font& other)
    : m_faceName(other.m_faceName)
    , m_size(other.m_size)
    , m_style(other.m_style)
    , m_changed(other.m_changed)
{
}

gui_font& gui_font::operator=(const gui_font& other)
{
    if (this != &other) {
        release_native();
        m_faceName = other.m_faceName;
        m_size = other.m_size;
        m_style = other.m_style;
        m_changed = true;
    }
    return *this;
}

gui_font::~gui_font()
{
    release_native();
}

void gui_font::set_face_name(std::string faceName)
{
    m_faceName = std::move(faceName);
    m_changed = true;
}

void gui_font::set_size(int32_t size)
{
    m_size = size;
    m_changed = true;
}

void gui_font::set_style(int32_t style)
{
    m_style = style;
    m_changed = true;
}

void* gui_font::get_native_handle()
{
    if (m_native && !m_changed && m_nativeInstallation == gui_backend::get_installation())
        return m_native;
    release_native();
    if (gui_backend* backend = gui_backend::get()) {
        m_native = backend->make_font(*this);
        m_nativeInstallation = gui_backend::get_installation();
    }
    m_changed = false;
    return m_native;
}

void gui_font::release_native()
{
    if (!m_native)
        return;
    // Only the back-end that made the handle may release it; once another one is installed the maker is gone
    // and so is everything it made.
    gui_backend* backend = gui_backend::get();
    if (backend && m_nativeInstallation == gui_backend::get_installation())
        backend->release_font(m_native);
    m_native = nullptr;
}

PangoFontDescription* gui_make_pango_font(const gui_font& font)
{
    PangoFontDescription* description = pango_font_description_new();
    uint32_t style = uint32_t(font.get_style());
    const char* family = !font.get_face_name().empty() ? font.get_face_name().c_str()
        : (style & 0x20000000)                         ? "Serif"
        : (style & 0x80000000)                         ? "Monospace"
                                                       : "Sans";
    pango_font_description_set_family(description, family);
    pango_font_description_set_absolute_size(description, double(std::max(font.get_size(), 1)) * PANGO_SCALE);
    pango_font_description_set_weight(description,
        (style & gui_font::bold)        ? PANGO_WEIGHT_BOLD
            : (style & gui_font::light) ? PANGO_WEIGHT_LIGHT
                                        : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, (style & gui_font::italic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

PangoFontDescription* gui_make_pango_font(const gui_font* font)
{
    if (font)
        return gui_make_pango_font(*font);
    if (!gui_backend::get())
        return pango_font_description_from_string("Sans 10");
    return gui_make_pango_font(gui_font(0));
}

} // namespace Toolkit
