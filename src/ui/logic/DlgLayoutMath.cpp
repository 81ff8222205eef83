/*
 * Scales a template's fonts and dialog-unit rectangles to pixels by adding a constant and
 * truncating; ToPixels needs the base units that BaseUnitsFor derives from the measured font.
 */
#include "ui/logic/DlgLayoutMath.h"

namespace DlgLayoutMath {

namespace {

double Height(int pointSize, double dpi) { return NormalisePointSize(pointSize) * dpi / 72.0; }

}  // namespace

DlgTemplateFont TemplateFont(const DlgTemplate& dialog)
{
    if (dialog.style & DlgStyle::kSetFont) return dialog.font;
    return DlgTemplateFont{};
}

uint16_t NormalisePointSize(int pointSize)
{
    if (pointSize < 0 || pointSize > 0x7FFF) return static_cast<uint16_t>(-pointSize);
    return static_cast<uint16_t>(pointSize);
}

int DialogFontHeight(int pointSize, double dpi) { return -static_cast<int>(Height(pointSize, dpi) + 0.5); }

// 8 points at 96 dpi is 10.67 pixels, giving -12 here and -11 for the dialog.
int ControlFontHeight(int pointSize, double dpi) { return -static_cast<int>(Height(pointSize, dpi) + 1.5); }

// The average letter width is halved rounding up: extent 338 gives 13, then 14 / 2 = 7.
BaseUnits BaseUnitsFor(int extent52, int height) { return BaseUnits{(extent52 / 26 + 1) / 2, height}; }

PixelRect ToPixels(BaseUnits units, int x, int y, int cx, int cy)
{
    return PixelRect{static_cast<int>(units.x * x * 0.25 + 0.5), static_cast<int>(units.y * y * 0.125 + 0.5),
                     static_cast<int>(cx * units.x * 0.25 + 0.5), static_cast<int>(cy * units.y * 0.125 + 0.5)};
}

}  // namespace DlgLayoutMath
