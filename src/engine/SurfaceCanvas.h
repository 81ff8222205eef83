// OsdCanvas over a locked velkor::Surface: text rendered by the FreeType
// glyph source ("Arial" through fontconfig), drawn transparently.
#pragma once

#include "engine/OsdCanvas.h"
#include <vector>

#include "platform/Surface.h"

class TextRasteriser;

class SurfaceCanvas : public OsdCanvas {
public:
    // A pixel written on the surface, in the order written.
    struct Pixel {
        int x, y;
        uint32_t colour;
    };

    // The rasteriser defaults to the process-wide FreeType one.
    explicit SurfaceCanvas(velkor::Surface* surface, TextRasteriser* rasteriser = nullptr);

    void TextOut(int x, int y, const std::string& text, uint32_t colour, int pixelHeight, int weight) override;
    void SetRotate180(int width, int height) override;

    // From now on every pixel written is also appended to pixels (not owned).
    void RecordInto(std::vector<Pixel>* pixels) { m_record = pixels; }
    // Writes recorded pixels again, in their order: the same bytes as the
    // drawing that recorded them, on a surface of the same size and depth.
    void Replay(const std::vector<Pixel>& pixels);

private:
    void PutPixel(int x, int y, uint32_t colour);

    velkor::Surface* m_surface;
    std::vector<Pixel>* m_record = nullptr;
    TextRasteriser* m_rasteriser;
    bool m_rotate = false;
    int m_width = 0;
    int m_height = 0;
};
