/*
 * Writes Y for each pixel plus one chroma sample chosen by parity, so an even column and the next
 * one share a U and V pair.
 */
#include "media/CPixelYUV422.h"

void CPixelYUV422::Put(const uint8_t c[3], uint8_t* y, uint8_t* u, uint8_t* v, int column)
{
    y[column] = c[0];
    if ((column & 1) == 0) {
        // Columns 6 and 7 both use chroma index 3.
        u[column >> 1] = c[1];
    } else {
        v[column >> 1] = c[2];
    }
}

void CPixelYUV422::PutPlanarTextPixel(uint8_t* y, uint8_t* u, uint8_t* v, int column) { Put(m_text, y, u, v, column); }

void CPixelYUV422::PutPlanarBackPixel(uint8_t* y, uint8_t* u, uint8_t* v, int column) { Put(m_back, y, u, v, column); }

void CPixelYUV422::PutTextPixel(uint8_t* p)
{
    p[0] = m_text[0];
    p[1] = m_parity == 0 ? m_text[1] : m_text[2];
}
