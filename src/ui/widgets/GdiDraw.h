// Drawing helpers of the skinned widgets: the colour values the windows are
// described in (red in the low byte, 0xFF000000 for "the colour of a given
// pixel", -1 for a system colour), the classic line, focus rectangle and
// colour-key mask operations, and the raster-operation copies (and, or,
// exclusive-or) that the masked pictures are made of.
//
// Everything works on QImages in Format_RGB32 (or ARGB32 where said) that
// the caller owns; nothing here keeps state, so the functions may run on
// any thread for images that thread owns. The widgets call them on the UI
// thread.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <cstdint>

namespace velkor::gdi {

// A colour argument meaning "the colour of the picture's pixel (x, y)".
constexpr uint32_t kPixelColor = 0xFF000000u;
// A colour argument meaning "the system colour" where a caller allows it.
constexpr uint32_t kSystemColor = 0xFFFFFFFFu;

// 0x00BBGGRR (red in the low byte) to an opaque QRgb.
QRgb ColorRefToRgb(uint32_t colorRef);
// An opaque QRgb back to 0x00BBGGRR.
uint32_t RgbToColorRef(QRgb rgb);

// Resolves a colour argument: kPixelColor gives the colour of the pixel at
// `at` of `picture` (black when it lies outside), kSystemColor gives
// `systemColor`, anything else is read as 0x00BBGGRR.
QRgb ResolveColor(uint32_t colorArg, const QImage& picture, QPoint at, QRgb systemColor);

// A line as the classic pen draws it, one pixel wide: the first point is
// painted, the last is not. `mode` combines the pen colour with the image
// (CompositionMode_SourceOver copies; the RasterOp_* modes combine).
void GdiLine(QImage& image, QPoint from, QPoint to, QRgb color,
             QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

// The dotted focus rectangle drawn by inversion: every other pixel of the
// rectangle's outline (inside it, starting at its top-left pixel) is
// inverted, so drawing the same rectangle twice restores the image.
void DrawFocusRectXor(QImage& image, const QRect& rect);

// The monochrome mask of a picture keyed on one colour: white where the
// picture has the key colour, black elsewhere (Format_RGB32, same size).
QImage BuildColorKeyMask(const QImage& picture, QRgb key);
// Turns the key-coloured pixels of `picture` black (the picture is then
// combined with or over a background that its mask has cut out).
void ClearKeyPixels(QImage& picture, QRgb key);

// Raster copies of `src` (the rectangle `srcRect` of it) to `dst` at `at`,
// clipped to both images. Copy, and, or, exclusive-or.
void BlitCopy(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect);
void BlitAnd(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect);
void BlitOr(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect);
void BlitXor(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect);

// A picture with a key colour over `dst`: every pixel of `src` (the
// rectangle `srcRect`) that is not `key` is copied, key pixels leave `dst`.
void KeyedCopy(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect, QRgb key);

}  // namespace velkor::gdi
