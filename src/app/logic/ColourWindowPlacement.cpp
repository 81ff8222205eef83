// The colour window's place beside the main window.
#include "app/logic/ColourWindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Inside(const LayoutRect& r, const LayoutRect& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

bool Overlap(const LayoutRect& a, const LayoutRect& b)
{
    if (a.IsEmpty() || b.IsEmpty()) return false;
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

LayoutRect ColourWindowPlacement::Place(const LayoutRect& window, LayoutSize size, const LayoutRect& area,
                                        const std::vector<LayoutRect>& buttons)
{
    const LayoutRect corner = LayoutRect::FromXYWH(window.right, window.bottom - size.height, size.width, size.height);
    if (area.IsEmpty() || Inside(corner, area)) return corner;

    // Moved from the corner only as far as the work area or a button makes
    // it, the nearest free place has each coordinate either the corner's or
    // one that puts an edge of it on an edge of the area or of a button.
    std::vector<int32_t> xs{corner.left, area.left, area.right - size.width};
    std::vector<int32_t> ys{corner.top, area.top, area.bottom - size.height};
    for (const LayoutRect& b : buttons) {
        xs.insert(xs.end(), {b.left - size.width, b.right});
        ys.insert(ys.end(), {b.top - size.height, b.bottom});
    }
    bool found = false;
    int64_t nearest = 0;
    LayoutRect place;
    for (int32_t x : xs) {
        for (int32_t y : ys) {
            const LayoutRect r = LayoutRect::FromXYWH(x, y, size.width, size.height);
            if (!Inside(r, area)) continue;
            if (std::any_of(buttons.begin(), buttons.end(), [&](const LayoutRect& b) { return Overlap(r, b); }))
                continue;
            const int64_t dx = x - corner.left;
            const int64_t dy = y - corner.top;
            const int64_t distance = dx * dx + dy * dy;
            if (!found || distance < nearest) {
                found = true;
                nearest = distance;
                place = r;
            }
        }
    }
    if (found) return place;

    // Every place inside covers a button: the corner's, moved back into the
    // area.
    const int32_t x = std::max(area.left, std::min(corner.left, area.right - size.width));
    const int32_t y = std::max(area.top, std::min(corner.top, area.bottom - size.height));
    return LayoutRect::FromXYWH(x, y, size.width, size.height);
}
