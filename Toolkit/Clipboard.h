// The toolkit's clipboard text, for the text box and combo box: UTF-8 text in and out.
#pragma once

#include <string>

namespace Toolkit {

// Places the text (up to a zero byte, if it holds one) on the clipboard.
void gui_clipboard_copy(const std::string& text);
// The clipboard's text; empty when it holds none.
std::string gui_clipboard_paste();

} // namespace Toolkit
