// The owner-drawn static image: an image drawn unscaled at the top left.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinWidget.h"

namespace Toolkit {

class gui_image;

class gui_skin_staticimage : public gui_staticimage_impl, public gui_skin_widget {
public:
    gui_native_window* create(gui_staticimage* front, gui_image* image) override;
    gui_size measure() override { return get_best_size(); }
    bool needs_subclassing() const override { return false; }
    // The image is not owned: the caller keeps it alive while it is shown.
    gui_native_window* create(gui_widget* front, gui_image* image);
    void clear_image() override { set_image(nullptr); }
    void set_image(gui_image* image) override;
    gui_image* get_image() const override { return m_image; }
    // The image's size, (0, 0) without one.
    gui_size get_best_size() const;
    bool is_native() const { return false; }

private:
    friend class gui_skin_staticimage_handler;

    gui_image* m_image = nullptr;
};

} // namespace Toolkit
