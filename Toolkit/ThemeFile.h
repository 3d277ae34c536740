// The contents of a skin's theme file: named sections of key=value texts with typed look-ups.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Rect.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Toolkit {

class gui_theme_file {
public:
    using section = std::map<std::string, std::string>;

    gui_theme_file() = default;
    explicit gui_theme_file(const std::string& path);

    // Replaces the whole contents; a file that cannot be read leaves only the empty section "Default".
    void parse(const std::string& path);

    // Finds the section, making an empty one when there is none.
    section& get_section(const std::string& name);
    // The value and whether it was found; the value is empty when it was not.
    std::pair<std::string, bool> lookup(const std::string& section, const std::string& key) const;
    bool has_key(const std::string& section, const std::string& key) const;

    // Each look-up gives the default when the key is missing or its value is not a valid number of its kind.
    std::string get_string(const std::string& section, const std::string& key, const std::string& fallback) const;
    gui_color get_color(const std::string& section, const std::string& key, gui_color fallback) const;
    gui_size get_size(const std::string& section, const std::string& key, gui_size fallback) const;
    gui_rect get_rect(const std::string& section, const std::string& key, gui_rect fallback) const;

    // Pieces between commas, each trimmed; no empty last piece after a trailing comma.
    static std::vector<std::string> split(const std::string& value);
    static void trim(std::string& text);

    const std::map<std::string, section>& get_sections() const { return m_sections; }

private:
    std::map<std::string, section> m_sections;
};

} // namespace Toolkit
