// The installed back-end.
#include "Toolkit/Backend.h"

namespace Toolkit {

namespace {

gui_backend* g_backend = nullptr;

} // namespace

gui_backend* gui_backend::get()
{
    return g_backend;
}

void gui_backend::set(gui_backend* backend)
{
    g_backend = backend;
}

} // namespace Toolkit
