// Native implementations of the simple controls over GTK widgets. Back-end private.
#pragma once

#include "Toolkit/WidgetImpl.h"

#include <memory>

namespace Toolkit {

std::unique_ptr<gui_button_impl> gui_gtk_make_button();
std::unique_ptr<gui_checkbox_impl> gui_gtk_make_checkbox(bool toggle);
std::unique_ptr<gui_label_impl> gui_gtk_make_label();

} // namespace Toolkit
