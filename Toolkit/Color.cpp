// Colour interpolation and system colours.
#include "Toolkit/Color.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

namespace {

uint8_t LerpChannel(uint8_t from, uint8_t to, float t)
{
    // The cast cuts the fraction off: 0 to 255 at 0.5 gives 127. Working in float lets a channel
    // fall as well: 200 to 100 at 0.25 gives 175.
    return uint8_t(int32_t((float(to) - float(from)) * t + float(from)));
}

} // namespace

gui_color gui_color::lerp(const gui_color& other, float t) const
{
    return { LerpChannel(r, other.r, t), LerpChannel(g, other.g, t), LerpChannel(b, other.b, t),
        LerpChannel(a, other.a, t) };
}

gui_color gui_color::from_system(int32_t index)
{
    gui_backend* backend = gui_backend::get();
    // The fallback has alpha 0 as well.
    return backend ? backend->get_system_color(index) : gui_color {};
}

} // namespace Toolkit
