// The text box: one or more lines of editable text. Its text is reached through set_contents and
// get_contents; set_text and get_text do what they do on a plain widget.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_textbox_impl;

// Option bits of the text box style and of its set_style_flags.
enum gui_textbox_option : uint32_t {
    gui_textbox_read_only = 0x1,
    gui_textbox_multi_line = 0x2,
    gui_textbox_no_horizontal_scroll = 0x4,
    gui_textbox_password = 0x8,
};

class gui_textbox : public gui_widget {
public:
    gui_textbox(const std::string& text, int32_t style);
    ~gui_textbox() override;

    gui_size get_natural_size() override;
    void set_style(const gui_style& style) override;
    void set_style_flags(uint32_t flags) override;
    const char* get_type_name() const override { return "gui_textbox"; }
    int32_t get_kind() const override { return gui_kind_textbox; }

    virtual void set_contents(const std::string& text);
    virtual std::string get_contents() const;
    virtual void replace_selection(const std::string& text);
    virtual std::string get_selected_text() const;
    // Positions count characters, a line end as one.
    virtual void set_selection(int32_t start, int32_t end);
    virtual int32_t get_selection_start() const;
    virtual int32_t get_selection_end() const;
    // The masking character of a password box, a code point; 0 turns the mask off.
    virtual void set_password_character(char32_t character);
    virtual char32_t get_password_character() const;

private:
    std::unique_ptr<gui_textbox_impl> m_impl;
};

} // namespace Toolkit
