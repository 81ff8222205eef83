// The picture surface of a video window. It holds two surfaces of the same
// size and depth: the window may keep the one presented last and paint
// from it (VideoPresenter::PresentSurface), so the next picture is drawn
// into the other one. Used on the drawing thread only (under the video
// output's lock); the window reads a kept surface under its own lock.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Surface.h"

class CDDraw7Ctx;

class CDDS7Ctx {
public:
    CDDS7Ctx() = default;
    virtual ~CDDS7Ctx() = default;

    // Replaces the held surfaces by new ones of the device; true when made.
    bool CreateSurface(CDDraw7Ctx* device, int width, int height, int bitsPerPixel);
    // Locks the surface drawn into: answers its bits per pixel and gives
    // pointer and pitch; -1 (pointer and pitch 0) without a surface.
    int Lock(uint8_t** bits, int* pitch);
    void Unlock() {}
    // Colour 0x00RRGGBB (opaque); packed as RGB565 on a 16-bit surface.
    // The other surface gets the same fill before it is drawn into next.
    void Fill(uint32_t colour);
    // Both surfaces are there and neither is lost.
    bool IsNotLost() const;
    void Release();

    // A new picture is about to be drawn: when the surface drawn into is
    // the one presented last, the other one becomes the surface drawn into.
    void BeginPicture();
    // The surface drawn into went to the window, which may keep it.
    void MarkPresented() { m_presented = m_current; }

    // The surface drawn into (after a picture: the one it was drawn into).
    velkor::Surface* Get() { return m_pSurface[m_current].get(); }
    const velkor::Surface* Get() const { return m_pSurface[m_current].get(); }
    std::shared_ptr<const velkor::Surface> Shared() const { return m_pSurface[m_current]; }

private:
    void FillSurface(velkor::Surface& surface, uint32_t colour);

    std::shared_ptr<velkor::Surface> m_pSurface[2];
    int m_current = 0;
    int m_presented = -1;
    // A fill that the other surface still owes (made while it was kept).
    bool m_fillPending[2] = {false, false};
    uint32_t m_fillColour[2] = {0, 0};
};
