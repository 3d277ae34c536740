// Default skin colours, taken from the system's colours.
#include "Toolkit/Theme.h"

namespace Toolkit {

namespace {

// System colour indices the default skin reads.
constexpr int32_t kGrayText = 17;
constexpr int32_t kButtonFace = 15;
constexpr int32_t kButtonHighlight = 20;
constexpr int32_t kButtonShadow = 16;
constexpr int32_t kWindow = 5;

} // namespace

gui_theme::gui_theme()
    : disabled_color(gui_color::from_system(kGrayText))
    , face_color(gui_color::from_system(kButtonFace))
    , light_color(gui_color::from_system(kButtonHighlight))
    , dark_color(gui_color::from_system(kButtonShadow))
    , field_color(gui_color::from_system(kWindow))
{
}

} // namespace Toolkit
