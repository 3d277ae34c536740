// The owner-drawn skin held by the application object; the skinned back-end reads it at every paint.
#pragma once

#include "Toolkit/Color.h"

namespace Toolkit {

class gui_theme {
public:
    // Built from the system colours.
    gui_theme();

    gui_color disabled_color;
    gui_color face_color;
    gui_color light_color;
    gui_color dark_color;
    gui_color field_color;
};

} // namespace Toolkit
