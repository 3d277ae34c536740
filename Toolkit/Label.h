// Static text.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_label_impl;

class gui_label : public gui_widget {
public:
    // A text longer than this many characters is shown up to there, with an ellipsis after it: laying out text costs
    // time for every character, and a label shows far fewer than this.
    static constexpr size_t max_shown_characters = 65536;

    gui_label(const std::string& text, int32_t style);
    ~gui_label() override;

    gui_size get_natural_size() override;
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
};

} // namespace Toolkit
