/*
 * Turns text into pixels on a locked surface. TextOut has the rasteriser fill a mask and sends its
 * ink pixels, turned by 180 degrees if asked, to PutPixel, which clips, records and writes them.
 * Replay feeds recorded pixels through the same PutPixel, so clipping and colour conversion come
 * out alike.
 */
#include "engine/SurfaceCanvas.h"

#include "media/FreeTypeRasteriser.h"
#include "media/TextMask.h"

SurfaceCanvas::SurfaceCanvas(velkor::Surface* surface, TextRasteriser* rasteriser)
    : m_surface(surface), m_rasteriser(rasteriser ? rasteriser : &FreeTypeRasteriser::Default())
{
}

void SurfaceCanvas::SetRotate180(int width, int height)
{
    m_rotate = true;
    m_width = width;
    m_height = height;
}

void SurfaceCanvas::PutPixel(int x, int y, uint32_t colour)
{
    velkor::Surface& s = *m_surface;
    if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return;
    // Recorded after clipping and turning, so the list holds final surface positions and Replay
    // must not turn them again.
    if (m_record) m_record->push_back({x, y, colour});
    const uint8_t r = uint8_t(colour), g = uint8_t(colour >> 8), b = uint8_t(colour >> 16);
    uint8_t* p = s.Bits() + size_t(y) * s.Pitch();
    switch (s.BitsPerPixel()) {
    case 32:
        p += size_t(x) * 4;
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 0xFF;
        break;
    case 24:
        p += size_t(x) * 3;
        p[0] = b;
        p[1] = g;
        p[2] = r;
        break;
    case 16: {
        // Packs 5, 6 and 5 bits: colour 0x0000FF (red, the low byte) gives 0xF800, stored low byte
        // first as 00 F8.
        const uint16_t v = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        p += size_t(x) * 2;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        break;
    }
    default:
        break;
    }
}

void SurfaceCanvas::TextOut(int x, int y, const std::string& text, uint32_t colour, int pixelHeight, int weight)
{
    if (!m_surface || text.empty()) return;
    TextMask mask;
    if (!m_rasteriser->Render(text, pixelHeight, 0, weight, mask)) return;
    for (int py = 0; py < mask.height; ++py) {
        for (int px = 0; px < mask.width; ++px) {
            if (!mask.IsInk(px, py)) continue;
            // With m_width 720, column 0 lands on 719 and column 719 on 0.
            if (m_rotate)
                PutPixel(m_width - 1 - (x + px), m_height - 1 - (y + py), colour);
            else
                PutPixel(x + px, y + py, colour);
        }
    }
}

void SurfaceCanvas::Replay(const std::vector<Pixel>& pixels)
{
    if (!m_surface) return;
    for (const Pixel& p : pixels) PutPixel(p.x, p.y, p.colour);
}
