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

// One axis of a place kept inside the room from `start` to `end`: pushed
// back by as much as it runs past `end`, to `start` + `atStart` where that
// is not enough (it is larger than the room), and never before `start`.
inline int32_t KeptInside(int32_t at, int32_t size, int32_t start, int32_t end, int32_t atStart = 0)
{
    const int32_t over = at + size - end;
    if (over > 0) at = (over > at - start) ? start + atStart : at - over;
    return at < start ? start : at;
}

// A rectangle moved inside an area, its size kept (its left and top edges
// in the area where it is larger); an empty area leaves it where it is.
inline LayoutRect KeptInside(const LayoutRect& r, const LayoutRect& area)
{
    if (area.IsEmpty()) return r;
    return LayoutRect::FromXYWH(KeptInside(r.left, r.Width(), area.left, area.right),
                                KeptInside(r.top, r.Height(), area.top, area.bottom), r.Width(), r.Height());
}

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
