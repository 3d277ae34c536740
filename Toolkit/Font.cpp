// Font description and the hand-over of its native object to the back-end.
#include "Toolkit/Font.h"

#include "Toolkit/Backend.h"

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
    if (m_native && !m_changed)
        return m_native;
    release_native();
    if (gui_backend* backend = gui_backend::get())
        m_native = backend->make_font(*this);
    m_changed = false;
    return m_native;
}

void gui_font::release_native()
{
    if (!m_native)
        return;
    if (gui_backend* backend = gui_backend::get())
        backend->release_font(m_native);
    m_native = nullptr;
}

} // namespace Toolkit
