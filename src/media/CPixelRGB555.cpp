/*
 * Packs the text colour when it changes: 255 * 32 / 256 gives 31, filling five bits.
 */
#include "media/CPixelRGB555.h"

void CPixelRGB555::UpdateColors()
{
    m_packed = uint16_t(((m_text[0] * 32 / 256) << 10 | (m_text[1] * 32 / 256) << 5 | (m_text[2] * 32 / 256)) & 0x7FFF);
}

void CPixelRGB555::PutTextPixel(uint8_t* p)
{
    p[0] = uint8_t(m_packed);
    p[1] = uint8_t(m_packed >> 8);
}
