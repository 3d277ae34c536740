// The toolkit's integer pairs: a point and a size, with the component-wise arithmetic they share.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Toolkit {

// Shared component-wise operators; Derived exposes its two components through first() and second().
template <typename Derived> struct gui_pair {
    friend bool operator==(const Derived& a, const Derived& b)
    {
        return a.first() == b.first() && a.second() == b.second();
    }
    friend Derived operator+(Derived a, const Derived& b) { return a += b; }
    friend Derived operator-(Derived a, const Derived& b) { return a -= b; }
    friend Derived operator*(Derived a, const Derived& b) { return a *= b; }
    friend Derived operator/(Derived a, const Derived& b) { return a /= b; }
    friend Derived operator*(Derived a, int32_t factor) { return a *= factor; }
    friend Derived operator/(Derived a, int32_t divisor) { return a /= divisor; }
    // True only when both components are smaller; its negation serves as "not less".
    friend bool operator<(const Derived& a, const Derived& b)
    {
        return a.first() < b.first() && a.second() < b.second();
    }

    Derived& operator+=(const Derived& o)
    {
        return apply(o.first(), o.second(), [](int32_t& a, int32_t b) { a += b; });
    }
    Derived& operator-=(const Derived& o)
    {
        return apply(o.first(), o.second(), [](int32_t& a, int32_t b) { a -= b; });
    }
    Derived& operator*=(const Derived& o)
    {
        return apply(o.first(), o.second(), [](int32_t& a, int32_t b) { a *= b; });
    }
    Derived& operator/=(const Derived& o)
    {
        return apply(o.first(), o.second(), [](int32_t& a, int32_t b) { a /= b; });
    }
    Derived& operator*=(int32_t f)
    {
        return apply(f, f, [](int32_t& a, int32_t b) { a *= b; });
    }
    Derived& operator/=(int32_t d)
    {
        return apply(d, d, [](int32_t& a, int32_t b) { a /= b; });
    }

private:
    template <typename Op> Derived& apply(int32_t first, int32_t second, Op op)
    {
        auto& self = static_cast<Derived&>(*this);
        op(self.first(), first);
        op(self.second(), second);
        return self;
    }
};

struct gui_point : gui_pair<gui_point> {
    int32_t x = 0;
    int32_t y = 0;

    constexpr gui_point() = default;
    constexpr gui_point(int32_t x_, int32_t y_)
        : x(x_)
        , y(y_)
    {
    }

    void add_x(int32_t d) { x += d; }
    void add_y(int32_t d) { y += d; }

    int32_t& first() { return x; }
    int32_t& second() { return y; }
    int32_t first() const { return x; }
    int32_t second() const { return y; }
};

struct gui_size : gui_pair<gui_size> {
    // (-1, -1) means "not set".
    int32_t width = -1;
    int32_t height = -1;

    constexpr gui_size() = default;
    constexpr gui_size(int32_t w, int32_t h)
        : width(w)
        , height(h)
    {
    }

    bool is_default() const { return width == -1 && height == -1; }
    bool is_positive() const { return width > 0 && height > 0; }
    void add_width(int32_t d) { width += d; }
    void add_height(int32_t d) { height += d; }
    void set_width(int32_t w) { width = w; }
    void set_height(int32_t h) { height = h; }
    gui_size max(const gui_size& o) const { return { std::max(width, o.width), std::max(height, o.height) }; }
    gui_size min(const gui_size& o) const { return { std::min(width, o.width), std::min(height, o.height) }; }
    gui_size only_width() const { return { width, 0 }; }
    gui_size only_height() const { return { 0, height }; }

    int32_t& first() { return width; }
    int32_t& second() { return height; }
    int32_t first() const { return width; }
    int32_t second() const { return height; }
};

} // namespace Toolkit
