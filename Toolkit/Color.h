// The toolkit's colour: four bytes kept as one word, red in the low byte.
#pragma once

#include <cstdint>

namespace Toolkit {

struct gui_color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr gui_color() = default;
    constexpr gui_color(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_)
        , g(g_)
        , b(b_)
        , a(a_)
    {
    }
    constexpr explicit gui_color(uint32_t word)
        : r(uint8_t(word))
        , g(uint8_t(word >> 8))
        , b(uint8_t(word >> 16))
        , a(uint8_t(word >> 24))
    {
    }

    constexpr uint32_t word() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }
    // The system's colour value: alpha is dropped.
    constexpr uint32_t native() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
    gui_color lerp(const gui_color& other, float t) const;

    // The system's colour of that index, through the back-end; black when there is none.
    static gui_color from_system(int32_t index);

    friend constexpr bool operator==(const gui_color& x, const gui_color& y) { return x.word() == y.word(); }
};

} // namespace Toolkit
