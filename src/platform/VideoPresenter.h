// Takes finished pictures to a window. A presenter copies what it needs in
// Present and returns: it never blocks the caller for long and never calls
// back into the engine. The display widget implements it; tests use
// MemoryPresenter. PresentSurface lets a presenter keep the surface itself
// and paint from it (WindowPicture) instead of copying it.
#pragma once

#include <memory>

#include "platform/Surface.h"

namespace velkor {

struct VSize {
    int width = 0;
    int height = 0;
};

class VideoPresenter {
public:
    virtual ~VideoPresenter() = default;
    // The window's client area in screen coordinates.
    virtual VRect ClientRectOnScreen() const = 0;
    virtual VSize ScreenSize() const = 0;
    // True while the window covers the whole screen.
    virtual bool IsFullScreen() const = 0;
    // Turns the whole window black.
    virtual void Clear() = 0;
    // Draws the part src of the surface into dst (screen coordinates),
    // stretched, turned by 180 degrees when asked.
    virtual void Present(const Surface& surface, const VRect& src, const VRect& dst, bool rotate180) = 0;
    // The same, for a surface that the presenter may keep (shared) and paint
    // from until the next Present, PresentSurface or Clear. The caller does
    // not write a surface while it may be kept: it draws the next picture
    // into another one. By default the surface is copied through Present.
    virtual void PresentSurface(std::shared_ptr<const Surface> surface, const VRect& src, const VRect& dst,
                                bool rotate180)
    {
        if (surface) Present(*surface, src, dst, rotate180);
    }
};

// Scales src of a surface into a 32-bit BGRA image of the given size at the
// offset (ox, oy), nearest sample, clipped; shared by the presenters.
void StretchToBgra(const Surface& surface, const VRect& src, const VRect& dstLocal, bool rotate180, uint8_t* image,
                   int imageWidth, int imageHeight, int imagePitch);

}  // namespace velkor
