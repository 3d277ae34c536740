// The owner-drawn skin held by the application object; the skinned back-end reads it at every paint.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Rect.h"

#include <memory>
#include <vector>

namespace Toolkit {

class gui_image;
class gui_theme_file;
class gui_widget;

// The look of one kind of drawn widget. Copies share the images, which live as long as any copy.
struct gui_theme_part {
    gui_size min_size { 12, 12 };
    // -1 in a component: no limit.
    gui_size max_size { -1, -1 };
    // Spacing around the mark and its text; each widget reads the four numbers its own way.
    gui_rect margins;
    gui_color background_color;
    gui_color foreground_color;
    // Empty slots are drawn with lines and fills instead.
    std::vector<std::shared_ptr<gui_image>> images;

    // The image of a slot, or null when the slot is empty or missing.
    const gui_image* image(size_t slot) const { return slot < images.size() ? images[slot].get() : nullptr; }
};

class gui_theme {
public:
    // Built from the system colours.
    gui_theme();
    // The default theme with what the file gives on top.
    explicit gui_theme(const gui_theme_file& file);

    // The widget's own override when one is registered, else the theme's part.
    gui_theme_part get_button_part(const gui_widget* widget) const;
    gui_theme_part get_check_part(const gui_widget* widget) const;
    gui_theme_part get_radio_part(const gui_widget* widget) const;
    gui_theme_part get_label_part(const gui_widget* widget) const;

    // A part with the wrong number of image slots is reported and changes nothing.
    void set_button_part(const gui_theme_part& part);
    void set_check_part(const gui_theme_part& part);
    void set_radio_part(const gui_theme_part& part);
    void set_label_part(const gui_theme_part& part);

    // One process-wide map: an override replaces whichever part the widget asks for.
    static void set_part_override(const gui_widget* widget, const gui_theme_part& part);
    static void remove_part_override(const gui_widget* widget);

    gui_color disabled_color;
    gui_color face_color;
    gui_color light_color;
    gui_color dark_color;
    gui_color field_color;

    gui_theme_part radio;
    gui_theme_part check;
    gui_theme_part button;
    gui_theme_part label;

private:
    void read_part(const gui_theme_file& file, const char* section, gui_theme_part& part) const;
};

} // namespace Toolkit
