// A font description; the back-end makes the system font from it on first use and again after a change.
#pragma once

#include <cstdint>
#include <string>

namespace Toolkit {

class gui_font {
public:
    enum style_bits : int32_t {
        light = 0x01,
        bold = 0x02,
        italic = 0x04,
        underline = 0x08,
        strike_out = 0x10,
        smoothed = 0x20,
    };

    gui_font(std::string faceName, int32_t size, int32_t style);
    // System font kinds: 0 message, 1 caption, 2 small caption, 3 menu, 4 status; 5 to 7 belong to the back-end.
    explicit gui_font(int32_t systemKind = 0);
    gui_font(const gui_font& other);
    gui_font& operator=(const gui_font& other);
    ~gui_font();

    const std::string& get_face_name() const { return m_faceName; }
    int32_t get_size() const { return m_size; }
    int32_t get_style() const { return m_style; }
    bool is_changed() const { return m_changed; }

    void set_face_name(std::string faceName);
    void set_size(int32_t size);
    void set_style(int32_t style);

    // The back-end's font object, made on first use and again after a setter ran.
    void* get_native_handle();

private:
    void release_native();

    std::string m_faceName;
    int32_t m_size = 0;
    int32_t m_style = 0;
    void* m_native = nullptr;
    // The back-end installation that made the native object (gui_backend::get_installation).
    uint64_t m_nativeInstallation = 0;
    bool m_changed = false;
};

} // namespace Toolkit
