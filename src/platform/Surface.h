// An off-screen picture surface in memory: 32-bit BGRA (blue in the low
// byte), 16-bit RGB565, or 24-bit BGR, rows of `pitch` bytes. Surfaces in
// memory are never lost on their own; tests may mark one lost.
#pragma once

#include <cstdint>
#include <vector>

namespace velkor {

struct VRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const VRect&) const = default;
};

class Surface {
public:
    // Null-sized or unsupported surfaces are refused by Create.
    static bool IsSupportedDepth(int bitsPerPixel)
    {
        return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
    }
    Surface(int width, int height, int bitsPerPixel);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bpp; }
    int Pitch() const { return m_pitch; }
    uint8_t* Bits() { return m_pixels.data(); }
    const uint8_t* Bits() const { return m_pixels.data(); }

    // Fills with a colour in the surface's own pixel value.
    void FillValue(uint32_t value);
    // The pixel at (x, y) as 0x00RRGGBB.
    uint32_t PixelRgb(int x, int y) const;

    bool IsLost() const { return m_lost; }
    void SetLost(bool lost) { m_lost = lost; }
    // False while the surface is marked unrestorable (tests).
    bool Restore();
    void SetRestorable(bool restorable) { m_restorable = restorable; }

private:
    int m_width;
    int m_height;
    int m_bpp;
    int m_pitch;
    std::vector<uint8_t> m_pixels;
    bool m_lost = false;
    bool m_restorable = true;
};

}  // namespace velkor
