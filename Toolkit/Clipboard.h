// The toolkit's clipboard text, for the text box and combo box: UTF-8 text in and out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Toolkit {

// Places the text (up to a zero byte, if it holds one) on the clipboard.
void gui_clipboard_copy(const std::string& text);
// The clipboard's text; empty when it holds none.
std::string gui_clipboard_paste();

// One form of the clipboard's content: the format's name (a MIME type such as "image/png") and its bytes.
struct gui_clipboard_item {
    std::string format;
    std::string data;
};

// Takes the clipboard with these forms of one content; false when there is no display.
bool gui_clipboard_set(const std::vector<gui_clipboard_item>& items);
// The clipboard's content in the format; false when it holds none.
bool gui_clipboard_get(const std::string& format, std::string& data);
// File paths, exchanged as "text/uri-list".
bool gui_clipboard_set_files(const std::vector<std::string>& paths);
std::vector<std::string> gui_clipboard_get_files();
// The file paths of a "text/uri-list" text: file URIs and relative references; other schemes are left out.
std::vector<std::string> gui_clipboard_files_of_uri_list(const std::string& list);

// The formats the clipboard's owner offers; false when there is no display or no owner answered.
bool gui_clipboard_formats(std::vector<std::string>& formats);
// True when there is a display whose clipboard can be used.
bool gui_clipboard_has_display();
// Counts the clipboard's changes: another client taking it and every content this process sets. Content read
// under one count is the same content.
uint64_t gui_clipboard_change_count();
// Takes the clipboard with no content; false when there is no display or it could not be taken.
bool gui_clipboard_empty();

} // namespace Toolkit
