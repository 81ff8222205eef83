// OsdCanvas over a locked velkor::Surface: text rendered by the FreeType
// glyph source ("Arial" through fontconfig), drawn transparently.
#pragma once

#include "engine/OsdCanvas.h"
#include "platform/Surface.h"

class TextRasteriser;

class SurfaceCanvas : public OsdCanvas {
public:
    // The rasteriser defaults to the process-wide FreeType one.
    explicit SurfaceCanvas(velkor::Surface* surface, TextRasteriser* rasteriser = nullptr);

    void TextOut(int x, int y, const std::string& text, uint32_t colour, int pixelHeight, int weight) override;
    void SetRotate180(int width, int height) override;

private:
    void PutPixel(int x, int y, uint32_t colour);

    velkor::Surface* m_surface;
    TextRasteriser* m_rasteriser;
    bool m_rotate = false;
    int m_width = 0;
    int m_height = 0;
};
