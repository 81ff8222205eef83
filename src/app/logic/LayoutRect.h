// Rectangles, points, sizes and frame margins of the main window's layout,
// in the platform's integer form: left, top, right and bottom, right and
// bottom exclusive. Plain values, used on the UI thread.
#pragma once

#include <cstdint>
#include <ostream>

struct LayoutPoint {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const LayoutPoint&) const = default;
};

struct LayoutSize {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const LayoutSize&) const = default;
};

struct LayoutRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    static LayoutRect FromXYWH(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        return LayoutRect{x, y, x + width, y + height};
    }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }

    bool operator==(const LayoutRect&) const = default;
};

// The widths of a frame around a rectangle, on each of its sides.
struct LayoutMargins {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const LayoutMargins&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LayoutRect& r)
{
    return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ") " << r.Width() << "x"
              << r.Height();
}

inline std::ostream& operator<<(std::ostream& os, const LayoutPoint& p)
{
    return os << "(" << p.x << "," << p.y << ")";
}

inline std::ostream& operator<<(std::ostream& os, const LayoutSize& s) { return os << s.width << "x" << s.height; }
