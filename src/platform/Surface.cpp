/*
 * Stores a picture as rows of packed pixels, fills it and reads single pixels back as RGB.
 */
#include "platform/Surface.h"

#include <cstring>

namespace velkor {

// Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes, so the pitch is 12.
Surface::Surface(int width, int height, int bitsPerPixel)
    : m_width(width), m_height(height), m_bpp(bitsPerPixel), m_pitch(((width * (bitsPerPixel / 8)) + 3) & ~3),
      m_pixels(static_cast<size_t>(m_pitch) * static_cast<size_t>(height))
{
}

void Surface::FillValue(uint32_t value)
{
    const int bytes = m_bpp / 8;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = m_pixels.data() + static_cast<size_t>(y) * m_pitch;
        for (int x = 0; x < m_width; ++x) std::memcpy(row + x * bytes, &value, bytes);
    }
}

uint32_t Surface::PixelRgb(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = m_pixels.data() + static_cast<size_t>(y) * m_pitch + static_cast<size_t>(x) * (m_bpp / 8);
    if (m_bpp == 16) {
        uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
        // The top bits are repeated below to stretch each channel to 8 bits, so 31 becomes 255 and
        // 16 becomes 132.
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

bool Surface::Restore()
{
    // A refused restore leaves the lost mark in place.
    if (!m_restorable) return false;
    m_lost = false;
    return true;
}

}  // namespace velkor
