// The base of check boxes and toggle buttons: a caption and a checked state, both kept by the implementation.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_checkbox_impl;

class gui_checkable : public gui_widget {
public:
    ~gui_checkable() override;

    virtual void set_checked(bool checked);
    virtual bool is_checked() const;
    gui_size get_natural_size() override;
    void set_text(const std::string& text) override;
    std::string get_text() const override;

protected:
    // toggle: a push button that stays down while checked; a negative style asks for the owner-drawn one.
    gui_checkable(const std::string& text, int32_t style, bool toggle);
    // Takes an implementation already made (null: a control without one) and creates its window.
    gui_checkable(std::unique_ptr<gui_checkbox_impl> impl, const std::string& text);

    std::unique_ptr<gui_checkbox_impl> m_impl;
};

} // namespace Toolkit
