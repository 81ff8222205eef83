// The arithmetic of laying a dialog out from its template at a given
// resolution: font heights from the point size, dialog base units from the
// font's metrics, and dialog units to pixels. Pure functions, no toolkit.
#pragma once

#include <cstdint>

#include "ui/logic/DlgTemplate.h"

namespace DlgLayoutMath {

struct BaseUnits {
    int x = 0;  // horizontal base unit (pixels per 4 dialog units)
    int y = 0;  // vertical base unit (pixels per 8 dialog units)
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The font a template asks for: its own with kSetFont, else 8 points,
// weight 400, not italic, "Microsoft Sans Serif".
DlgTemplateFont TemplateFont(const DlgTemplate& dialog);

// A point size below 0 or above 0x7FFF is negated and taken as 16 bits.
uint16_t NormalisePointSize(int pointSize);

// Heights as the platform's font heights (negative: character height in
// pixels): -(int)(pt x dpi / 72 + 0.5) for the dialog, + 1.5 for controls.
int DialogFontHeight(int pointSize, double dpi);
int ControlFontHeight(int pointSize, double dpi);

// extent52: width in pixels of the 52 letters a-z A-Z; height: the font's
// height (ascent + descent).
BaseUnits BaseUnitsFor(int extent52, int height);
// The 52 letters measured for the base units.
constexpr const char* kBaseUnitLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A dialog-unit rectangle in pixels: each value truncated after + 0.5.
PixelRect ToPixels(BaseUnits units, int x, int y, int cx, int cy);

}  // namespace DlgLayoutMath
