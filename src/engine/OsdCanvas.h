// The drawing context of the on-screen text: text at a position in a
// colour, with an optional 180-degree turn about the drawing area's centre
// (every later text on the canvas is drawn turned).
#pragma once

#include <cstdint>
#include <string>

class OsdCanvas {
public:
    virtual ~OsdCanvas() = default;
    // colour as 0x00BBGGRR (red in the low byte); pixelHeight of the font,
    // weight 400 or 700.
    virtual void TextOut(int x, int y, const std::string& text, uint32_t colour, int pixelHeight, int weight) = 0;
    // From now on (x, y) is drawn at (width - x, height - y), turned.
    virtual void SetRotate180(int width, int height) = 0;
};
