/*
 * Paints a vertical gradient as a row of solid strips, working up from the bottom edge until a
 * strip reaches the top.
 */
#include "ui/widgets/FillGradientRect.h"

#include "ui/widgets/GdiDraw.h"

void FillGradientRect(QPainter& painter, const QRect& rect, uint32_t top, uint32_t bottom)
{
    const int h = rect.height(), w = rect.width();
    if (h <= 0 || w <= 0) return;
    const int s = std::max(1, h / 255);
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    for (int k = 1;; ++k) {
        const int t = h - k * s;
        // The last strip may reach above the rectangle when h is no multiple of s.
        const int y0 = std::max(t, 0), y1 = t + s;
        uint32_t c = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int lo = channel(bottom, shift), hi = channel(top, shift);
            // Multiplying before dividing keeps small steps that integer division would lose: with
            // h = 100, s = 1, bottom 0 and top 200, strip 1 gets 200 * 1 / 100 = 2.
            const int v = lo + (hi - lo) * (k * s) / h;
            c |= uint32_t(std::clamp(v, 0, 255)) << shift;
        }
        if (y1 > y0) painter.fillRect(QRect(rect.left(), rect.top() + y0, w, y1 - y0), velkor::gdi::ColorRefToRgb(c));
        if (t <= 0) break;
    }
}
