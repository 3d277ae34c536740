// The skin: default colours and parts from the system's colours, theme-file reading and per-widget overrides.
#include "Toolkit/Theme.h"

#include "Toolkit/App.h"
#include "Toolkit/Image.h"
#include "Toolkit/ImageStream.h"
#include "Toolkit/SystemColor.h"
#include "Toolkit/ThemeFile.h"

#include <map>
#include <string>

namespace Toolkit {

namespace {

std::map<const gui_widget*, gui_theme_part>& Overrides()
{
    static std::map<const gui_widget*, gui_theme_part> overrides;
    return overrides;
}

gui_theme_part PartOf(const gui_widget* widget, const gui_theme_part& part)
{
    auto& overrides = Overrides();
    auto it = overrides.find(widget);
    return it == overrides.end() ? part : it->second;
}

// Replaces the part when it has the slot count its widget kind needs.
void ReplacePart(gui_theme_part& target, const gui_theme_part& part, size_t slots, const char* message)
{
    if (part.images.size() != slots) {
        gui_app::report_error(message);
        return;
    }
    target = part;
}

std::shared_ptr<gui_image> LoadImage(const std::string& path)
{
    if (path.empty())
        return nullptr;
    gui_file_stream stream(path, false);
    auto image = std::make_shared<gui_image>();
    if (!stream.is_open() || !image->load(stream))
        return nullptr;
    return image;
}

} // namespace

gui_theme::gui_theme()
{
    // The parts start as an empty theme file would give them, with the colours not yet set.
    gui_theme_file empty;
    for (auto* part : { &radio, &check, &button, &label })
        read_part(empty, "", *part);
    button.images.resize(4);
    check.images.resize(9);
    radio.images.resize(9);

    disabled_color = gui_color::from_system(gui_system_gray_text);
    face_color = gui_color::from_system(gui_system_button_face);
    light_color = gui_color::from_system(gui_system_button_highlight);
    dark_color = gui_color::from_system(gui_system_button_shadow);
    field_color = gui_color::from_system(gui_system_window);

    for (auto* part : { &radio, &check, &button }) {
        part->background_color = gui_color::from_system(gui_system_button_face);
        part->foreground_color = gui_color::from_system(gui_system_button_text);
    }
    radio.margins = { 0, 0, 4, 0 };
    check.margins = { 0, 0, 4, 0 };
    radio.min_size = { 14, 14 };
}

gui_theme::gui_theme(const gui_theme_file& file)
    : gui_theme()
{
    disabled_color = file.get_color("System", "COLOR_GRAYTEXT", gui_color::from_system(gui_system_gray_text));
    face_color = file.get_color("System", "COLOR_BTNFACE", gui_color::from_system(gui_system_button_face));
    read_part(file, "Radio", radio);
    read_part(file, "Check", check);
    read_part(file, "Button", button);
    read_part(file, "Label", label);
}

void gui_theme::read_part(const gui_theme_file& file, const char* section, gui_theme_part& part) const
{
    part.min_size = file.get_size(section, "min_size", { 12, 12 });
    part.max_size = file.get_size(section, "max_size", { -1, -1 });
    part.background_color = file.get_color(section, "background_color", face_color);
    part.foreground_color = file.get_color(section, "foreground_color", dark_color);
    part.margins = file.get_rect(section, "margins", { 0, 0, 0, 0 });
    std::string name = section;
    auto image = [&](const std::string& key) { return LoadImage(file.get_string(section, key, "")); };
    if (name == "Button") {
        part.images = { image("normal_img"), image("disabled_img"), image("active_img"), image("hot_img") };
    } else if (name == "Check" || name == "Radio") {
        part.images.clear();
        for (const char* suffix : { "on", "off", "mixed" }) {
            for (const char* state : { "state_normal_", "state_disabled_", "state_hot_" })
                part.images.push_back(image(std::string(state) + suffix));
        }
    }
}

gui_theme_part gui_theme::get_button_part(const gui_widget* widget) const
{
    return PartOf(widget, button);
}

gui_theme_part gui_theme::get_check_part(const gui_widget* widget) const
{
    return PartOf(widget, check);
}

gui_theme_part gui_theme::get_radio_part(const gui_widget* widget) const
{
    return PartOf(widget, radio);
}

gui_theme_part gui_theme::get_label_part(const gui_widget* widget) const
{
    return PartOf(widget, label);
}

void gui_theme::set_button_part(const gui_theme_part& part)
{
    ReplacePart(button, part, 4, "Buttons require a resource with 4 image slots.");
}

void gui_theme::set_check_part(const gui_theme_part& part)
{
    ReplacePart(check, part, 9, "Check Boxes require a resource with 9 image slots.");
}

void gui_theme::set_radio_part(const gui_theme_part& part)
{
    ReplacePart(radio, part, 9, "Radio Buttons require a resource with 9 image slots.");
}

void gui_theme::set_label_part(const gui_theme_part& part)
{
    ReplacePart(label, part, 0, "Labels require a resource without image slots.");
}

void gui_theme::set_part_override(const gui_widget* widget, const gui_theme_part& part)
{
    Overrides()[widget] = part;
}

void gui_theme::remove_part_override(const gui_widget* widget)
{
    Overrides().erase(widget);
}

} // namespace Toolkit
