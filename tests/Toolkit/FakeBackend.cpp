// The recording back-end's windows.
#include "Toolkit/FakeBackend.h"

#include "Toolkit/Widget.h"

namespace Toolkit::Testing {

namespace {

std::string Text(gui_point p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}
std::string Text(gui_size s)
{
    return std::to_string(s.width) + " " + std::to_string(s.height);
}

} // namespace

FakeWindow* Fake(gui_native_window* window)
{
    return static_cast<FakeWindow*>(window);
}

void FakeWindow::attach(gui_widget* w)
{
    widget = w;
    m_backend.log.push_back("attach " + kind);
}

void FakeWindow::set_parent(gui_native_window* p)
{
    parent = Fake(p);
    m_backend.log.push_back("parent " + kind + " " + (parent ? parent->kind : "none"));
}

void FakeWindow::move(gui_point p)
{
    position = p;
    m_backend.log.push_back("move " + kind + " " + Text(p));
}

void FakeWindow::set_size(gui_size s)
{
    size = s;
    m_backend.log.push_back("size " + kind + " " + Text(s));
}

void FakeWindow::show(bool v)
{
    visible = v;
    m_backend.log.push_back(std::string(v ? "show " : "hide ") + kind);
}

void FakeWindow::refresh(const gui_rect*, bool)
{
    ++refreshes;
    m_backend.log.push_back("refresh " + kind);
}

void FakeWindow::set_focus()
{
    m_backend.focused = this;
}

bool FakeWindow::has_focus() const
{
    return m_backend.focused == this;
}

bool FakeWindow::get_screen_position(gui_point& p) const
{
    const FakeWindow* w = this;
    p = { 0, 0 };
    for (; w->parent; w = w->parent)
        p += w->position;
    p += w->screen_origin;
    return true;
}

void FakeWindow::destroy()
{
    destroyed = true;
    widget = nullptr;
    if (m_backend.focused == this)
        m_backend.focused = nullptr;
    m_backend.log.push_back("destroy " + kind);
}

FakeWindow* FakeBackend::make_window(std::string kind)
{
    windows.push_back(std::make_unique<FakeWindow>(*this, std::move(kind)));
    return windows.back().get();
}

} // namespace Toolkit::Testing
