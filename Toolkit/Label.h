// Static text.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_label_impl;

class gui_label : public gui_widget {
public:
    // A text longer than this many characters is shown up to there, with an ellipsis after it: laying out a wrapped
    // text costs time for every character on every line it breaks, and a label shows far fewer characters than this.
    static constexpr size_t max_shown_characters = 8192;

    gui_label(const std::string& text, int32_t style);
    ~gui_label() override;

    // Measured again only when the text, the font, the flags or the width it wraps at changed: every layout pass
    // asks for it, and a long text takes long to lay out.
    gui_size get_natural_size() override;
    void set_font(gui_font* font) override;
    // The flags go to the implementation only; the widget keeps its own.
    void set_style_flags(uint32_t flags) override;
    const char* get_type_name() const override { return "gui_label"; }
    int32_t get_kind() const override { return gui_kind_label; }
    void set_text(const std::string& text) override;
    // The whole text, also when only its beginning is shown.
    std::string get_text() const override;

    // The part of a text that a label shows.
    static std::string shown_text(const std::string& text);

private:
    std::unique_ptr<gui_label_impl> m_impl;
    std::string m_text;
    bool m_measured = false;
    int32_t m_measuredWrap = 0;
    gui_size m_measuredSize;
};

} // namespace Toolkit
