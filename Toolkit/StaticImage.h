// A picture at its real size. The image is not owned and must outlive its use here.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_image;
class gui_staticimage_impl;

class gui_staticimage : public gui_widget {
public:
    gui_staticimage(gui_image* picture, int32_t style);
    ~gui_staticimage() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_staticimage"; }
    int32_t get_kind() const override { return gui_kind_staticimage; }

    void set_image(gui_image* picture);
    void clear_image();
    gui_image* get_image() const;

private:
    std::unique_ptr<gui_staticimage_impl> m_impl;
};

} // namespace Toolkit
