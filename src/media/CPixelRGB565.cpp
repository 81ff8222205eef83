/*
 * Packs the text colour when it changes, with six bits for green: 128 becomes 32.
 */
#include "media/CPixelRGB565.h"

void CPixelRGB565::UpdateColors()
{
    m_packed =
        uint16_t((m_text[0] * 32 / 256) << 11 | (((m_text[1] * 64 / 256) << 5) & 0x7FF) | (m_text[2] * 32 / 256));
}

void CPixelRGB565::PutTextPixel(uint8_t* p)
{
    p[0] = uint8_t(m_packed);
    p[1] = uint8_t(m_packed >> 8);
}
