// What a video window shows, in memory: a 32-bit BGRA image of the
// window's client size, and over it the surface of the last picture that
// was presented at its own size, which the window keeps (shared) and paints
// from instead of copying it. Anything else presented (stretched, turned,
// another depth) is scaled into the image as before; a later picture that
// does not cover the kept one first flattens it into the image, so what
// shows is the same as if every picture had been copied.
//
// Not locked: the presenter that owns it (MemoryPresenter, the display
// widget) holds its own mutex around every call. A kept surface is only
// read; its writer draws into another one until the next picture replaces
// it (CDDS7Ctx keeps two).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Surface.h"

namespace velkor {

class WindowPicture {
public:
    // An image of the given size filled with the BGRA value.
    void Resize(int width, int height, uint32_t fillBgra);
    // The whole window in one BGRA value; nothing kept.
    void Fill(uint32_t fillBgra);
    // Scales src of the surface into dst (window coordinates), as
    // StretchToBgra does.
    void Present(const Surface& surface, const VRect& src, const VRect& dst, bool rotate180);
    // The same picture; kept and painted from when it is a plain copy (32
    // bits, not turned, src as large as dst), else scaled in at once.
    void PresentSurface(std::shared_ptr<const Surface> surface, const VRect& src, const VRect& dst, bool rotate180);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Pitch() const { return m_width * 4; }
    uint8_t* Bits() { return m_image.data(); }
    const uint8_t* Bits() const { return m_image.data(); }
    // The kept surface (null when none), the window rectangle it covers and
    // the surface pixel at that rectangle's top left.
    const Surface* Kept() const { return m_kept.get(); }
    const VRect& KeptRect() const { return m_keptRect; }
    int KeptSourceX() const { return m_keptX; }
    int KeptSourceY() const { return m_keptY; }
    // The pixel shown at (x, y), 0x00RRGGBB.
    uint32_t Pixel(int x, int y) const;

private:
    // The kept picture goes into the image.
    void Flatten();

    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_image;
    std::shared_ptr<const Surface> m_kept;
    VRect m_keptRect;
    int m_keptX = 0;
    int m_keptY = 0;
};

}  // namespace velkor
