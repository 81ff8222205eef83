/*
 * Writes the text colour reversed, followed by a zero byte.
 */
#include "media/CPixelRGB32.h"

void CPixelRGB32::PutTextPixel(uint8_t* p)
{
    p[0] = m_text[2];
    p[1] = m_text[1];
    p[2] = m_text[0];
    p[3] = 0;
}
