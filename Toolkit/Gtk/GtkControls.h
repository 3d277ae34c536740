// Native implementations of the simple controls over GTK widgets. Back-end private.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/PartRenderer.h"

#include <memory>

namespace Toolkit {

// Factories that hand the caller sole ownership of a control's GTK implementation, or of the part
// renderer, behind its toolkit interface, so that callers need no GTK types.
std::unique_ptr<gui_button_impl> gui_gtk_make_button();
std::unique_ptr<gui_checkbox_impl> gui_gtk_make_checkbox(bool toggle);
std::unique_ptr<gui_label_impl> gui_gtk_make_label();
std::unique_ptr<gui_radiobutton_impl> gui_gtk_make_radiobutton();
std::unique_ptr<gui_separator_impl> gui_gtk_make_separator();
std::unique_ptr<gui_staticimage_impl> gui_gtk_make_staticimage();
std::unique_ptr<gui_scrollbar_impl> gui_gtk_make_scrollbar();
std::unique_ptr<gui_slider_impl> gui_gtk_make_slider();
std::unique_ptr<gui_textbox_impl> gui_gtk_make_textbox();
// With checks set, a row's check is its selection: several rows can be selected whatever the style
// flags say. The widgets exist only after create(), which must come before any item call.
std::unique_ptr<gui_listbox_impl> gui_gtk_make_listbox(bool checks);
// The style given to create() settles whether there is an edit field; a later set_flags() does not
// add or remove it.
std::unique_ptr<gui_combobox_impl> gui_gtk_make_combobox();
std::unique_ptr<gui_menu_impl> gui_gtk_make_menu();
std::unique_ptr<gui_menubar_impl> gui_gtk_make_menubar();
std::unique_ptr<gui_popupmenu_impl> gui_gtk_make_popupmenu();
std::unique_ptr<gui_tool_impl> gui_gtk_make_tool();
std::unique_ptr<gui_toolbar_impl> gui_gtk_make_toolbar();
std::unique_ptr<gui_part_renderer> gui_gtk_make_part_renderer();

} // namespace Toolkit
