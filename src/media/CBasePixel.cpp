/*
 * The put methods are empty, so a derived writer overrides just the forms its colour space has,
 * and both setters end in UpdateColors so that packed colours follow at once.
 */
#include "media/CBasePixel.h"

void CBasePixel::PutPlanarTextPixel(uint8_t*, uint8_t*, uint8_t*, int) {}
void CBasePixel::PutTextPixel(uint8_t*) {}
void CBasePixel::PutPlanarBackPixel(uint8_t*, uint8_t*, uint8_t*, int) {}
void CBasePixel::PutBackPixel(uint8_t*) {}
void CBasePixel::UpdateColors() {}

void CBasePixel::InvertPixel(uint8_t* p)
{
    for (int i = 0; i < m_pixelSize; ++i) {
        p[i] = uint8_t(~p[i]);
    }
}

void CBasePixel::SetTextColor(const uint8_t color[3])
{
    for (int i = 0; i < 3; ++i) {
        m_text[i] = color[i];
    }
    UpdateColors();
}

void CBasePixel::SetBackColor(const uint8_t color[3])
{
    for (int i = 0; i < 3; ++i) {
        m_back[i] = color[i];
    }
    UpdateColors();
}

uint8_t* CBasePixel::PixelAddress(uint8_t* line, int column, int offset)
{
    // Column 5 with offset 0 gives parity 1; the next call overwrites it.
    m_parity = uint32_t(column + offset) & 1u;
    return line + column * m_pixelSize;
}
