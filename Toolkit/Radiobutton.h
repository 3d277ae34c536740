// The radio button: one checked among the radio buttons of the same parent.
#pragma once

#include "Toolkit/Checkable.h"

namespace Toolkit {

class gui_radiobutton : public gui_checkable {
public:
    gui_radiobutton(const std::string& text, int32_t style);

    const char* get_type_name() const override { return "gui_radiobutton"; }
    int32_t get_kind() const override { return gui_kind_radiobutton; }
    // The group follows the parent, so it is rebuilt right after the parent is stored.
    void set_parent(gui_widget* parent) override;
    virtual void regroup();
};

} // namespace Toolkit
