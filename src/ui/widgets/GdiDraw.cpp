// Pixel loops of the drawing helpers; see GdiDraw.h.
#include "ui/widgets/GdiDraw.h"

#include <cstdlib>

namespace velkor::gdi {

namespace {

// Clips a copy of `srcRect` of `src` to `dst` at `at`; answers false when
// nothing is left. On return `at` and `srcRect` describe the clipped copy.
bool ClipCopy(const QImage& dst, QPoint& at, const QImage& src, QRect& srcRect)
{
    // The source is clipped first, so that the read never leaves src; an empty src or srcRect ends
    // here.
    QRect s = srcRect.intersected(src.rect());
    if (s.isEmpty()) return false;
    // What the source lost at its left and top moves the target by as much: srcRect starting at x
    // = -2 with at.x() = 5 is read from 0 and drawn at 7.
    QPoint d = at + (s.topLeft() - srcRect.topLeft());
    QRect target = QRect(d, s.size()).intersected(dst.rect());
    if (target.isEmpty()) return false;
    // The same correction the other way: ten pixels aimed at x = -3 become seven at x = 0, read
    // from the fourth source column on. Without it the picture would slide instead of being cut.
    s = QRect(s.topLeft() + (target.topLeft() - d), target.size());
    at = target.topLeft();
    srcRect = s;
    return true;
}

template <typename Op>
void Blit(QImage& dst, QPoint at, const QImage& srcIn, QRect srcRect, Op op)
{
    // The loop below treats pixels as plain 32-bit words, so any other format is converted first.
    // This replaces the caller's image, and does so even when the clip then leaves nothing to
    // draw.
    if (dst.format() != QImage::Format_RGB32 && dst.format() != QImage::Format_ARGB32) {
        dst = dst.convertToFormat(QImage::Format_RGB32);
    }
    // This copy shares its pixels with srcIn. If srcIn and dst are one image, the first scanLine
    // call on dst detaches it, so src still reads the old pixels and overlapping areas copy
    // correctly.
    const QImage src = srcIn.format() == QImage::Format_RGB32 || srcIn.format() == QImage::Format_ARGB32
                           ? srcIn
                           : srcIn.convertToFormat(QImage::Format_RGB32);
    if (!ClipCopy(dst, at, src, srcRect)) return;
    for (int y = 0; y < srcRect.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(srcRect.y() + y)) + srcRect.x();
        QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(at.y() + y)) + at.x();
        // The alpha byte is forced to 0xFF after every operation; exclusive-or of two opaque
        // pixels would otherwise leave it 0, which an ARGB32 target shows as transparent.
        for (int x = 0; x < srcRect.width(); ++x) d[x] = 0xFF000000u | (op(d[x], s[x]) & 0x00FFFFFFu);
    }
}

}  // namespace

// The top byte of c is ignored: 0x000080FF gives red 255, green 128, blue 0.
QRgb ColorRefToRgb(uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

uint32_t RgbToColorRef(QRgb rgb)
{
    return uint32_t(qRed(rgb)) | (uint32_t(qGreen(rgb)) << 8) | (uint32_t(qBlue(rgb)) << 16);
}

QRgb ResolveColor(uint32_t colorArg, const QImage& picture, QPoint at, QRgb systemColor)
{
    if (colorArg == kSystemColor) return systemColor | 0xFF000000u;
    if (colorArg == kPixelColor) {
        // A null picture has no valid position, so it gives black as well.
        if (!picture.valid(at)) return qRgb(0, 0, 0);
        return picture.pixel(at) | 0xFF000000u;
    }
    return ColorRefToRgb(colorArg);
}

void GdiLine(QImage& image, QPoint from, QPoint to, QRgb color, QPainter::CompositionMode mode)
{
    // Bresenham from `from` towards `to`, stopping before `to`.
    int x = from.x(), y = from.y();
    // dy is kept negative, so err = dx + dy weighs both directions in one number. From (0, 0) to
    // (3, 1), dx = 3, dy = -1 and err = 2; the loop paints (0, 0), (1, 0) and (2, 1), then stops
    // at (3, 1).
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    // Equal end points paint nothing at all.
    while (x != to.x() || y != to.y()) {
        // Points outside the image are stepped over rather than cut off beforehand, so the visible
        // part keeps the slope of the whole line.
        if (image.valid(x, y)) {
            QRgb* p = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
            const QRgb d = *p;
            QRgb r = color;
            switch (mode) {
            case QPainter::RasterOp_SourceOrDestination:
                r = d | color;
                break;
            case QPainter::RasterOp_SourceAndDestination:
                r = d & color;
                break;
            case QPainter::RasterOp_SourceXorDestination:
                r = d ^ color;
                break;
            case QPainter::RasterOp_NotSourceAndDestination:
                r = d & ~color;
                break;
            default:
                break;
            }
            *p = 0xFF000000u | (r & 0x00FFFFFFu);
        }
        // Both tests use the e2 taken before either step; a diagonal move is the case where both
        // hold.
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

void DrawFocusRectXor(QImage& image, const QRect& rect)
{
    // A rectangle given with its corners swapped is put in order first, since the loops below run
    // from left to right and top to bottom.
    const QRect r = rect.normalized();
    if (r.isEmpty()) return;
    auto invert = [&](int x, int y) {
        if (!image.valid(x, y)) return;
        QRgb* p = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
        *p = 0xFF000000u | (~*p & 0x00FFFFFFu);
    };
    // One dot every other pixel, the phase fixed by the image position, so
    // that the corner pixels are never inverted twice.
    for (int x = r.left(); x <= r.right(); ++x) {
        if (((x + r.top()) & 1) == 0) invert(x, r.top());
        // In a rectangle one row high, top and bottom are the same row; inverting it twice would
        // erase the dots. The sides below have the same guard for one column.
        if (r.bottom() != r.top() && ((x + r.bottom()) & 1) == 0) invert(x, r.bottom());
    }
    // The corners belong to the rows above, so the sides leave out the first and last row.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        if (((r.left() + y) & 1) == 0) invert(r.left(), y);
        if (r.right() != r.left() && ((r.right() + y) & 1) == 0) invert(r.right(), y);
    }
}

// Used with BlitAnd, the white parts of the mask keep the background (d & white = d) and the black
// parts clear it. BlitOr of the picture after ClearKeyPixels then fills the cleared parts only,
// because d | 0 = d under the key pixels.
QImage BuildColorKeyMask(const QImage& pictureIn, QRgb key)
{
    const QImage picture = pictureIn.convertToFormat(QImage::Format_RGB32);
    QImage mask(picture.size(), QImage::Format_RGB32);
    const QRgb k = key & 0x00FFFFFFu;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) d[x] = (s[x] & 0x00FFFFFFu) == k ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return mask;
}

// Build the mask before calling this: afterwards the key pixels can't be told from pixels that
// were black already.
void ClearKeyPixels(QImage& picture, QRgb key)
{
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb k = key & 0x00FFFFFFu;
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((d[x] & 0x00FFFFFFu) == k) d[x] = 0xFF000000u;
    }
}

void BlitCopy(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect)
{
    Blit(dst, at, src, srcRect, [](QRgb, QRgb s) { return s; });
}

void BlitAnd(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect)
{
    Blit(dst, at, src, srcRect, [](QRgb d, QRgb s) { return d & s; });
}

void BlitOr(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect)
{
    Blit(dst, at, src, srcRect, [](QRgb d, QRgb s) { return d | s; });
}

void BlitXor(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect)
{
    Blit(dst, at, src, srcRect, [](QRgb d, QRgb s) { return d ^ s; });
}

void KeyedCopy(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect, QRgb key)
{
    const QRgb k = key & 0x00FFFFFFu;
    // The key is compared without alpha, so a key with any top byte matches. Unlike the mask
    // method, this needs one pass and leaves src unchanged.
    Blit(dst, at, src, srcRect, [k](QRgb d, QRgb s) { return (s & 0x00FFFFFFu) == k ? d : s; });
}

}  // namespace velkor::gdi
