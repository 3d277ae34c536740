// A widget's style map: entry names such as "text-color" to values the owner-drawn look reads.
#pragma once

#include "Toolkit/Color.h"

#include <string>
#include <unordered_map>
#include <variant>

namespace Toolkit {

using gui_style_value = std::variant<gui_color>;
using gui_style = std::unordered_map<std::string, gui_style_value>;

// The entry as a colour; a missing entry, or a colour without alpha (no colour, as for a control's own colours),
// yields the caller's default.
gui_color gui_style_color(const gui_style& style, const std::string& name, gui_color fallback);

} // namespace Toolkit
