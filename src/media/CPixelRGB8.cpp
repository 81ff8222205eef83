/*
 * Writes a fixed palette index, so the colours set have no effect.
 */
#include "media/CPixelRGB8.h"

void CPixelRGB8::PutTextPixel(uint8_t* p) { p[0] = uint8_t(m_index); }
