/*
 * Stores the text or background colour with its three components in reverse order.
 */
#include "media/CPixelRGB24.h"

void CPixelRGB24::PutTextPixel(uint8_t* p)
{
    p[0] = m_text[2];
    p[1] = m_text[1];
    p[2] = m_text[0];
}

void CPixelRGB24::PutBackPixel(uint8_t* p)
{
    p[0] = m_back[2];
    p[1] = m_back[1];
    p[2] = m_back[0];
}
