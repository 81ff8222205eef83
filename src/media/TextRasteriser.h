// Renders one line of text into a 1-bit mask, in the manner of a GDI font of
// the given cell height, average character width and weight.
#pragma once

#include <string>

#include "media/TextMask.h"

class TextRasteriser {
public:
    virtual ~TextRasteriser() = default;
    // text is UTF-8. The mask is the sum of the advances wide and the cell
    // height high, with the baseline at the ascent. False when nothing can
    // be rendered (no font, empty text).
    virtual bool Render(const std::string& text, int cellHeight, int avgWidth, int weight, TextMask& out) = 0;
};
