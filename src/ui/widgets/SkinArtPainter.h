// The program's own skin art: the table of every built-in picture (bitmap
// or icon id, size) and the painter that draws each of them. The build runs
// the art generator (src/ui/skinart) over this table once and embeds the
// result as a Qt resource; the loader (SkinArt.h) reads the resource. The
// drawing is deterministic: the same table gives the same bytes.
//
// Transparency conventions kept by the pictures: the volume channels
// 190/191, the position thumbs 347/348 and the image list 165 are keyed on
// the colour of their pixel (0, 0); the GPS icons 200/201, the compass
// 247-255 and the logo 199 are keyed on pure red. Button strips hold four
// frames side by side: normal, hover (lighter), pressed (darker, glyph
// moved), disabled (grey).
//
// Pure functions over QImage; any thread.
#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

#include <vector>

namespace velkor::skin {

struct SkinArtEntry {
    unsigned id;
    bool icon;  // an icon (with alpha) rather than a bitmap
    int width;
    int height;
};

// Every built-in picture, bitmaps first, in id order.
const std::vector<SkinArtEntry>& SkinArtTable();
// The table entry of a bitmap or icon id; null when there is none.
const SkinArtEntry* FindSkinArt(unsigned id, bool icon);

// Draws one picture at its table size: Format_RGB32 for bitmaps,
// Format_ARGB32 for icons.
QImage PaintSkinArt(const SkinArtEntry& entry);

// Name of the picture inside the resource (and in the generator's output
// folder): "bmp/<id>.bmp" or "icon/<id>.png".
QString SkinArtFileName(const SkinArtEntry& entry);

// Key colours.
constexpr QRgb kPixelKey = 0xFFFF00FFu;  // magenta, at pixel (0, 0) of the keyed pictures
constexpr QRgb kRedKey = 0xFFFF0000u;    // pure red (0x0000FF as the windows write it)

// The colour of the skin around the button rows (the bottom band of the
// background), which the opaque corners of the button frames carry.
constexpr QRgb kSkinBandColor = 0xFF15181Eu;

}  // namespace velkor::skin
