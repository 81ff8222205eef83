/*
 * Draws lines and focus rectangles pixel by pixel, so that the result does not depend on
 * QPainter's own line rules. Both GdiLine forms share WalkLine for the choice of pixels; the
 * painter form takes a shortcut for straight lines. The image functions write 32-bit pixels
 * directly and do their own clipping, while the painter form leaves clipping to the painter.
 */
#include "ui/LookDrawing.h"

#include <cstdlib>
#include <vector>

namespace look {

namespace {

// The pixels of a line in the order a GDI line visits them, last one left out.
template <typename Plot> void WalkLine(QPoint from, QPoint to, Plot plot)
{
    // Integer error stepping; one turn may move in both x and y. From (0,0) to (4,2) it plots
    // (0,0), (1,1), (2,1), (3,2). Equal ends plot nothing.
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

void GdiLine(QImage& image, QPoint from, QPoint to, QRgb colour, LineOp op)
{
    const int w = image.width(), h = image.height();
    WalkLine(from, to, [&](int x, int y) {
        // Clipped per pixel, so the visible part keeps the steps of the whole line.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        row[x] = op == LineOp::Merge ? (row[x] | colour) | 0xFF000000u : colour | 0xFF000000u;
    });
}

void GdiLine(QPainter& painter, QPoint from, QPoint to, const QColor& colour)
{
    if (from.y() == to.y() && from.x() != to.x()) {
        // Horizontal: one rectangle from the first pixel to the one before the last.
        const int step = to.x() > from.x() ? 1 : -1;
        // b is the last pixel drawn: from 10 to 5 the step is -1 and b is 6, so 6 to 10 are
        // filled.
        const int a = from.x(), b = to.x() - step;
        painter.fillRect(QRect(QPoint(std::min(a, b), from.y()), QPoint(std::max(a, b), from.y())), colour);
        return;
    }
    if (from.x() == to.x() && from.y() != to.y()) {
        const int step = to.y() > from.y() ? 1 : -1;
        const int a = from.y(), b = to.y() - step;
        painter.fillRect(QRect(QPoint(from.x(), std::min(a, b)), QPoint(from.x(), std::max(a, b))), colour);
        return;
    }
    // Slanted lines, and equal ends, which draw nothing.
    WalkLine(from, to, [&](int x, int y) { painter.fillRect(QRect(x, y, 1, 1), colour); });
}

void XorFocusRect(QImage& image, const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width() - 1,
              b = rect.top() + rect.height() - 1;
    const int w = image.width(), h = image.height();
    auto flip = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Flips the colour bits and leaves alpha alone.
        row[x] ^= 0x00FFFFFFu;
    };
    // Every outline pixel once, on the dotted grid of the picture.
    std::vector<QPoint> outline;
    for (int x = l; x <= r; ++x) {
        outline.emplace_back(x, t);
        if (b != t) outline.emplace_back(x, b);
    }
    // The corners belong to the rows above, so the columns skip them; a pixel listed twice would
    // flip back.
    for (int y = t + 1; y < b; ++y) {
        outline.emplace_back(l, y);
        if (r != l) outline.emplace_back(r, y);
    }
    for (const QPoint& p : outline)
        if (((p.x() + p.y()) & 1) == 0) flip(p.x(), p.y());
}

}  // namespace look
