// Small drawing steps of the list, grid, graph and display look, on QImage
// and QPainter: the system's colours (red in the low byte) as QRgb, GDI
// lines (first pixel drawn, last pixel left out, optionally OR-ed into the
// picture) and the dotted XOR focus rectangle. UI thread; they own nothing.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cstdint>

namespace look {

// 0x00BBGGRR (red in the low byte) to Qt's colour.
inline QRgb ColorRefToRgb(uint32_t colorRef)
{
    return qRgb(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}
inline QColor ColorRefToColor(uint32_t colorRef) { return QColor(ColorRefToRgb(colorRef)); }
// Qt's colour back to 0x00BBGGRR.
inline uint32_t RgbToColorRef(QRgb rgb)
{
    return uint32_t(qRed(rgb)) | (uint32_t(qGreen(rgb)) << 8) | (uint32_t(qBlue(rgb)) << 16);
}

enum class LineOp { Copy, Merge };

// A line from `from` to `to` in an RGB32 picture: every pixel from the first
// up to the last one, which is left out; clipped to the picture. Merge ORs
// the colour into what is there.
void GdiLine(QImage& image, QPoint from, QPoint to, QRgb colour, LineOp op = LineOp::Copy);
// The same on a painter (its clip applies), one pixel wide, copied.
void GdiLine(QPainter& painter, QPoint from, QPoint to, const QColor& colour);

// Inverts every second pixel of the rectangle's outline (left and top
// inclusive, right and bottom exclusive, as a window rectangle): drawing it
// twice leaves the picture as it was.
void XorFocusRect(QImage& image, const QRect& rect);

}  // namespace look
